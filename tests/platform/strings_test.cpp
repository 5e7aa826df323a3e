// String lists, the environment block built from one, and the object bases.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <platform/Strings.h>
#include <platform/Text.h>

using namespace cps;

namespace {

std::vector<String> Entries(const TStrings& List)
{
    std::vector<String> Result;
    for (Integer I = 0; I < List.Count(); ++I)
        Result.push_back(List[I]);
    return Result;
}

TEST(StringListTest, AddInsertPutDeleteAndClear)
{
    TStringList List;
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(List.Add(u"b"), 0);
    EXPECT_EQ(List.Add(u"d"), 1);
    EXPECT_EQ(List.Add(u"b"), 2) << "duplicates are kept";
    List.Insert(0, u"a");
    List.Insert(2, u"c");
    List.Insert(List.Count(), u"e");
    EXPECT_EQ(Entries(List), (std::vector<String>{u"a", u"b", u"c", u"d", u"b", u"e"}));
    List.Put(4, u"x");
    List.Delete(0);
    List.Delete(List.Count() - 1);
    EXPECT_EQ(Entries(List), (std::vector<String>{u"b", u"c", u"d", u"x"}));
    EXPECT_EQ(List.Get(1), u"c");
    EXPECT_EQ(List.Text(), u"b\r\nc\r\nd\r\nx\r\n");
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(List.Text(), u"");
}

TEST(StringListTest, BadIndexesRaiseListError)
{
    TStringList List;
    List.Add(u"only");
    const struct {
        const char* Operation;
        Integer Index;
        std::function<void(TStringList&, Integer)> Call;
    } Cases[] = {
        {"Get", 1, [](TStringList& L, Integer I) { L.Get(I); }},
        {"Get", -1, [](TStringList& L, Integer I) { L.Get(I); }},
        {"Put", 5, [](TStringList& L, Integer I) { L.Put(I, u"x"); }},
        {"Delete", 1, [](TStringList& L, Integer I) { L.Delete(I); }},
        {"Delete", -3, [](TStringList& L, Integer I) { L.Delete(I); }},
        {"Insert", 2, [](TStringList& L, Integer I) { L.Insert(I, u"x"); }},
        {"Insert", -1, [](TStringList& L, Integer I) { L.Insert(I, u"x"); }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Operation) + " " + std::to_string(Case.Index));
        try {
            Case.Call(List, Case.Index);
            ADD_FAILURE() << "no exception";
        } catch (const EListError& E) {
            EXPECT_EQ(E.Message(), u"List index out of bounds (" + Utf8ToString(std::to_string(Case.Index)) + u")");
        }
        EXPECT_EQ(Entries(List), std::vector<String>{u"only"}) << "a failed call changes nothing";
    }
}

class TOtherSettings : public TPersistent {};

TEST(StringListTest, AssignCopiesAnotherListAndRefusesOtherObjects)
{
    TStringList Source;
    Source.Add(u"one");
    Source.Add(u"two");
    TStringList Target;
    Target.Add(u"old");
    Target.Assign(Source);
    EXPECT_EQ(Entries(Target), (std::vector<String>{u"one", u"two"}));
    Source.Put(0, u"changed");
    EXPECT_EQ(Target[0], u"one") << "a copy, not a view";
    Target.Assign(Target);
    EXPECT_EQ(Entries(Target), (std::vector<String>{u"one", u"two"})) << "assigning itself keeps the entries";

    TOtherSettings Other;
    try {
        Target.Assign(Other);
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& E) {
        EXPECT_EQ(E.Message(), u"Cannot assign a TOtherSettings to a TStringList");
    }
    try {
        Other.Assign(Source);
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& E) {
        EXPECT_EQ(E.Message(), u"Cannot assign a TStringList to a TOtherSettings");
    }
}

TEST(StringListTest, MultiSzBlockEndsEveryEntryAndTheBlockWithNul)
{
    TStringList List;
    EXPECT_EQ(StringsToMultiSz(List), String(1, u'\0'));
    List.Add(u"PATH=/bin");
    List.Add(u"A=\u00E9");
    EXPECT_EQ(StringsToMultiSz(List), String(u"PATH=/bin\0A=\u00E9\0\0", 15));
    List.Add(u"");
    try {
        StringsToMultiSz(List);
        ADD_FAILURE() << "no exception";
    } catch (const EListError& E) {
        EXPECT_EQ(E.Message(), u"String list passed to StringsToMultiSz cannot contain empty strings.");
    }
}

// Records destruction order into a shared log.
class TLoggedComponent : public TComponent {
public:
    TLoggedComponent(TComponent* AOwner, std::vector<String>& Log, String AName) : TComponent(AOwner), FLog(Log)
    {
        Name = std::move(AName);
    }
    ~TLoggedComponent() override { FLog.push_back(Name); }

private:
    std::vector<String>& FLog;
};

TEST(ComponentTest, OwnerFreesItsComponentsLastCreatedFirst)
{
    std::vector<String> Log;
    auto* Owner = new TLoggedComponent(nullptr, Log, u"owner");
    auto* First = new TLoggedComponent(Owner, Log, u"first");
    auto* Second = new TLoggedComponent(Owner, Log, u"second");
    auto* Third = new TLoggedComponent(Owner, Log, u"third");
    auto* Grandchild = new TLoggedComponent(Second, Log, u"grandchild");
    EXPECT_EQ(First->Owner(), Owner);
    EXPECT_EQ(Grandchild->Owner(), Second);
    EXPECT_EQ(Owner->Owner(), nullptr);
    delete Third;  // removes itself from its owner
    EXPECT_EQ(Log, std::vector<String>{u"third"});
    delete Owner;
    // Each logs in its own destructor, before its base frees what it owns.
    EXPECT_EQ(Log, (std::vector<String>{u"third", u"owner", u"second", u"grandchild", u"first"}));
}

namespace inner {
template <class T>
class TBox : public TObject {};
}  // namespace inner

TEST(ComponentTest, ClassNameIsTheUnqualifiedClassName)
{
    TStringList List;
    EXPECT_EQ(List.ClassName(), u"TStringList");
    const TStrings& AsBase = List;
    EXPECT_EQ(AsBase.ClassName(), u"TStringList") << "the dynamic class";
    TOtherSettings Other;
    EXPECT_EQ(Other.ClassName(), u"TOtherSettings") << "no namespace in front";
    inner::TBox<inner::TBox<int>> Box;
    EXPECT_EQ(Box.ClassName(), u"TBox<(anonymous namespace)::inner::TBox<int> >");
}

}  // namespace
