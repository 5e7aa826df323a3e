// The Windows program file itself: a GUI-subsystem executable that carries
// its application manifest, its icon and its version.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include <process/Version.h>

namespace {

std::wstring ProgramPath()
{
    const std::string Path = CPS_CONSOLEWINDOW_EXE;
    return std::wstring(Path.begin(), Path.end());
}

class ProgramFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Module = LoadLibraryExW(ProgramPath().c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(Module, nullptr) << "cannot load " << CPS_CONSOLEWINDOW_EXE << ": error " << GetLastError();
    }
    void TearDown() override
    {
        if (Module)
            FreeLibrary(Module);
    }
    HMODULE Module = nullptr;
};

TEST_F(ProgramFileTest, IsAGuiSubsystemProgram)
{
    // The headers of an image mapped as a data file: the low bits of the
    // handle only mark it as such.
    const auto* Base = reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(Module) & ~ULONG_PTR{3});
    const auto* Dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(Base);
    ASSERT_EQ(Dos->e_magic, IMAGE_DOS_SIGNATURE);
    const auto* Nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(Base + Dos->e_lfanew);
    ASSERT_EQ(Nt->Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ(Nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    // The shipped build is the 32-bit one; both are built and checked here.
    EXPECT_EQ(Nt->FileHeader.Machine, sizeof(void*) == 4 ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64);
}

TEST_F(ProgramFileTest, CarriesTheApplicationManifest)
{
    const HRSRC Resource = FindResourceW(Module, MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(RT_MANIFEST));
    ASSERT_NE(Resource, nullptr) << "no manifest resource 1";
    const HGLOBAL Loaded = LoadResource(Module, Resource);
    ASSERT_NE(Loaded, nullptr);
    const std::string Manifest(static_cast<const char*>(LockResource(Loaded)), SizeofResource(Module, Resource));
    for (const char* Expected : {
             R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
             R"(publicKeyToken="6595b64144ccf1df")",
             R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
             R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>)",
         })
        EXPECT_NE(Manifest.find(Expected), std::string::npos) << Expected << "\nin:\n" << Manifest;
}

// The icon group the shell and the window show: every size from 16 to 256
// pixels, 32 bits deep.
TEST_F(ProgramFileTest, CarriesTheProgramIconInEverySize)
{
#pragma pack(push, 2)
    struct TGroupEntry {
        BYTE Width;  // 0: 256
        BYTE Height;
        BYTE ColorCount;
        BYTE Reserved;
        WORD Planes;
        WORD BitCount;
        DWORD BytesInRes;
        WORD Id;
    };
    struct TGroupHeader {
        WORD Reserved;
        WORD Type;
        WORD Count;
    };
#pragma pack(pop)
    const HRSRC Resource = FindResourceW(Module, MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON));
    ASSERT_NE(Resource, nullptr) << "no icon group resource 1";
    const HGLOBAL Loaded = LoadResource(Module, Resource);
    ASSERT_NE(Loaded, nullptr);
    const auto* Header = static_cast<const TGroupHeader*>(LockResource(Loaded));
    ASSERT_GE(SizeofResource(Module, Resource), sizeof(TGroupHeader));
    ASSERT_EQ(Header->Type, 1);
    const auto* Entries = reinterpret_cast<const TGroupEntry*>(Header + 1);
    std::vector<int> Sizes;
    for (WORD I = 0; I < Header->Count; ++I) {
        Sizes.push_back(Entries[I].Width == 0 ? 256 : Entries[I].Width);
        EXPECT_EQ(Entries[I].BitCount, 32) << "entry " << I;
    }
    EXPECT_EQ(Sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
}

// The version resource says what --version says.
TEST_F(ProgramFileTest, CarriesTheVersion)
{
    const HRSRC Resource = FindResourceW(Module, MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(RT_VERSION));
    ASSERT_NE(Resource, nullptr) << "no version resource 1";
    const HGLOBAL Loaded = LoadResource(Module, Resource);
    ASSERT_NE(Loaded, nullptr);
    const auto* Data = static_cast<const BYTE*>(LockResource(Loaded));
    const DWORD Size = SizeofResource(Module, Resource);
    // VS_FIXEDFILEINFO follows the key "VS_VERSION_INFO"; find it by its signature.
    const VS_FIXEDFILEINFO* Fixed = nullptr;
    for (DWORD Offset = 0; Offset + sizeof(VS_FIXEDFILEINFO) <= Size; Offset += 4) {
        const auto* Candidate = reinterpret_cast<const VS_FIXEDFILEINFO*>(Data + Offset);
        if (Candidate->dwSignature == 0xFEEF04BD) {
            Fixed = Candidate;
            break;
        }
    }
    ASSERT_NE(Fixed, nullptr) << "no fixed file information";
    EXPECT_EQ(HIWORD(Fixed->dwFileVersionMS), CONSOLEPROCESS_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(Fixed->dwFileVersionMS), CONSOLEPROCESS_VERSION_MINOR);
    EXPECT_EQ(HIWORD(Fixed->dwFileVersionLS), CONSOLEPROCESS_VERSION_PATCH);
}

}  // namespace
