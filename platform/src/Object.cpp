/*
 * Gives objects a readable class name, an assignment that the source carries out, and a tree of
 * owners. A component enters its owner's list on construction and leaves it on destruction, and it
 * deletes whatever it still owns, so both ends of the link must change together.
 */
#include <platform/Object.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define PLATFORM_HAS_CXXABI 1
#endif

#include <platform/Errors.h>
#include <platform/Text.h>

namespace cps {

namespace {

std::string ReadableTypeName(const std::type_info& Type)
{
    const char* Raw = Type.name();
#ifdef PLATFORM_HAS_CXXABI
    int Status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
    // the raw name is returned.
    std::unique_ptr<char, void (*)(void*)> Demangled(abi::__cxa_demangle(Raw, nullptr, nullptr, &Status),
                                                     std::free);
    if (Status == 0 && Demangled)
        return Demangled.get();
    return Raw;
#else
    // Compilers without the Itanium ABI name types "class X" / "struct X".
    std::string Name = Raw;
    for (const char* Prefix : {"class ", "struct "}) {
        const std::string P = Prefix;
        if (Name.compare(0, P.size(), P) == 0)
            return Name.substr(P.size());
    }
    return Name;
#endif
}

// "ns::(anonymous namespace)::TFoo<ns::TBar>" -> "TFoo<ns::TBar>": class
// names in messages and thread names carry no scope.
std::string WithoutScope(const std::string& Name)
{
    // For "a::B<c::D>" the first "::" sets Start to 3; the second lies at depth 1 and is ignored,
    // which leaves "B<c::D>".
    std::size_t Start = 0;
    int Depth = 0;
    for (std::size_t I = 0; I < Name.size(); ++I) {
        const char C = Name[I];
        if (C == '<' || C == '(')
            ++Depth;
        else if ((C == '>' || C == ')') && Depth > 0)
            --Depth;
        else if (C == ':' && Depth == 0 && I + 1 < Name.size() && Name[I + 1] == ':')
            Start = I + 2;
    }
    return Name.substr(Start);
}

}  // namespace

String TObject::ClassName() const
{
    return Utf8ToString(WithoutScope(ReadableTypeName(typeid(*this))));
}

// The source does the copying through AssignTo; a source that does not override it ends in the
// EConvertError below.
void TPersistent::Assign(const TPersistent& Source)
{
    Source.AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent& Dest) const
{
    throw EConvertError(u"Cannot assign a " + ClassName() + u" to a " + Dest.ClassName());
}

TComponent::TComponent(TComponent* AOwner) : FOwner(nullptr)
{
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Owned components go last-created first, so that a later one may still
    // rely on an earlier one while it is destroyed.
    while (!FComponents.empty()) {
        TComponent* Component = FComponents.back();
        // The child is unlinked before it is deleted. With FOwner null its destructor does not
        // call RemoveComponent and change this list during the loop.
        FComponents.pop_back();
        Component->FOwner = nullptr;
        delete Component;
    }
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* Component)
{
    // The list grows first: if push_back throws, the component has not been given an owner that
    // does not list it.
    FComponents.push_back(Component);
    Component->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* Component)
{
    // The search runs from the back, and base() of a reverse iterator points one past its element,
    // so std::next is needed to erase the one found.
    const auto Found = std::find(FComponents.rbegin(), FComponents.rend(), Component);
    if (Found != FComponents.rend())
        FComponents.erase(std::next(Found).base());
    Component->FOwner = nullptr;
}

}  // namespace cps
