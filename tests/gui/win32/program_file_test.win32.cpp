// The Windows program file itself: a GUI-subsystem executable that carries
// its application manifest.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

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

}  // namespace
