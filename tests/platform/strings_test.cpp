// String lists, the environment block built from one, and the object bases.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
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

// Entry Index of List against the model's, compared as memory: a comparison
// unit by unit is slow under a sanitizer, and a failure of a long entry says
// where it differs rather than printing both.
::testing::AssertionResult SameEntry(const TStrings& List, const std::vector<String>& Model, std::size_t Index)
{
    const String Entry = List[static_cast<Integer>(Index)];
    const String& Expected = Model[Index];
    if (Entry.size() == Expected.size() &&
        std::memcmp(Entry.data(), Expected.data(), Entry.size() * sizeof(char16_t)) == 0)
        return ::testing::AssertionSuccess();
    const auto Differs = std::mismatch(Entry.begin(), Entry.end(), Expected.begin(), Expected.end());
    return ::testing::AssertionFailure() << "entry " << Index << " has " << Entry.size() << " units, expected "
                                         << Expected.size() << "; they differ from unit "
                                         << (Differs.first - Entry.begin());
}

::testing::AssertionResult SameEntries(const TStrings& List, const std::vector<String>& Model)
{
    if (List.Count() != static_cast<Integer>(Model.size()))
        return ::testing::AssertionFailure() << List.Count() << " entries, expected " << Model.size();
    for (std::size_t I = 0; I < Model.size(); ++I)
        if (::testing::AssertionResult Same = SameEntry(List, Model, I); !Same)
            return Same;
    return ::testing::AssertionSuccess();
}

// The list packs short entries into shared blocks, keeps one byte per unit
// when it can, and gives long entries blocks of their own. A random run of
// every operation, checked against a plain vector after each step, crosses
// all of those boundaries: entries that turn wide, grow out of their block,
// shrink, move, and blocks packed again once most of them is garbage.
// Reading an entry back is most of the cost under a sanitizer: each step
// reads the entry it touched, and only every hundredth step all of them.
TEST(StringListTest, PackedEntriesMatchAPlainVectorThroughEveryOperation)
{
    std::mt19937 Random(7);
    const auto Pick = [&Random](std::size_t Below) { return std::uniform_int_distribution<std::size_t>(0, Below - 1)(Random); };
    // Lengths around the sizes the storage cares about: empty, short, a
    // shared block's limit for one entry (16 KiB) and a whole block (256 KiB).
    const std::size_t Lengths[] = {0, 1, 3, 4, 7, 80, 4096, 8191, 8192, 16384, 16385, 70000, 140000};
    // Texts are cut from one run of random narrow units at a random place: a
    // copy per text instead of a random number per unit, which would be most
    // of the test's time under a sanitizer.
    String Pool(2 * Lengths[std::size(Lengths) - 1], u'\0');
    for (char16_t& Unit : Pool)
        Unit = static_cast<char16_t>(Pick(0xFF) + 1);
    const auto Text = [&](std::size_t Length) {
        String S = Pool.substr(Pick(Pool.size() - Length + 1), Length);
        const bool Wide = Pick(4) == 0;
        // One unit of 0x100 or above anywhere makes the entry wide; 0xFF and
        // 0x80 (the top of a narrow unit) must survive the narrow form.
        if (Wide && Length > 0)
            S[Pick(Length)] = Pick(2) ? char16_t{0x100} : char16_t{0xD83D};  // a lone surrogate too
        return S;
    };

    TStringList List;
    std::vector<String> Model;
    for (int Step = 0; Step < 3000; ++Step) {
        // Phases that mostly add and phases that mostly delete, so that the
        // blocks fill up and then turn to garbage. A phase is long enough to
        // fill a few blocks and to pack them again, short enough to keep the
        // list within a few million units.
        const bool Shrinking = Step / 250 % 2 == 1;
        std::size_t Action = Model.empty() ? 0 : Pick(10);
        if (Shrinking && !Model.empty() && Action < 3)
            Action = 6;
        else if (!Shrinking && (Action == 6 || Action == 7))
            Action = 0;
        const std::size_t Index = Model.empty() ? 0 : Pick(Model.size());
        SCOPED_TRACE("step " + std::to_string(Step) + " action " + std::to_string(Action));
        // The entry the step wrote, or that came into the place of one.
        std::optional<std::size_t> Touched;
        switch (Action) {
        case 0:
        case 1: {
            const String S = Text(Lengths[Pick(std::size(Lengths))]);
            List.Add(S);
            Model.push_back(S);
            Touched = Model.size() - 1;
            break;
        }
        case 2: {
            const String S = Text(Lengths[Pick(std::size(Lengths))]);
            List.Insert(static_cast<Integer>(Index), S);
            Model.insert(Model.begin() + static_cast<std::ptrdiff_t>(Index), S);
            Touched = Index;
            break;
        }
        case 3: {
            const String S = Text(Lengths[Pick(std::size(Lengths))]);
            List.Put(static_cast<Integer>(Index), S);
            Model[Index] = S;
            Touched = Index;
            break;
        }
        case 4:
        case 5: {
            // A growing line, the way the reader writes it: the first units
            // stay, the rest is new, and the entry is the last or any other.
            const std::size_t Target = Pick(2) ? Model.size() - 1 : Index;
            String S = Model[Target];
            const std::size_t Kept = S.empty() ? 0 : Pick(S.size() + 1);
            S.resize(Kept);
            S += Text(Pick(3) ? Pick(200) : Lengths[Pick(std::size(Lengths))]);
            List.PutTail(static_cast<Integer>(Target), S, Kept);
            Model[Target] = S;
            Touched = Target;
            break;
        }
        case 6:
        case 7:
            List.Delete(static_cast<Integer>(Index));
            Model.erase(Model.begin() + static_cast<std::ptrdiff_t>(Index));
            if (Index < Model.size())
                Touched = Index;
            break;
        case 8: {
            // Seldom: a copy is packed anew, which would hide the garbage. It
            // is made by the copy constructor or by copy assignment in turn,
            // and comes back by a move construction and a move assignment.
            if (Pick(15) != 0)
                break;
            std::optional<TStringList> Copy;
            if (Pick(2)) {
                Copy.emplace(List);
            } else {
                Copy.emplace();
                *Copy = List;
            }
            TStringList Moved(std::move(*Copy));
            EXPECT_EQ(Copy->Count(), 0) << "a moved-from list is empty";
            List = std::move(Moved);
            EXPECT_EQ(Moved.Count(), 0) << "a moved-from list is empty";
            // Every entry moved: one of them now, all at the next full check.
            Touched = Index;
            break;
        }
        default:
            if (Pick(150) == 0) {
                List.Clear();
                Model.clear();
            }
            break;
        }
        ASSERT_EQ(List.Count(), static_cast<Integer>(Model.size()));
        // Every entry is compared now and then, the touched one each step.
        if (Step % 100 == 0) {
            ASSERT_TRUE(SameEntries(List, Model));
        } else if (Touched) {
            ASSERT_TRUE(SameEntry(List, Model, *Touched));
        }
    }
    EXPECT_TRUE(SameEntries(List, Model));
}

TEST(StringListTest, PutTailTrustsOnlyTheUnitsTheEntryHas)
{
    TStringList List;
    List.Add(u"abc");
    // More units claimed kept than the entry holds: the rest is written.
    List.PutTail(0, u"abcdef", 5);
    EXPECT_EQ(List[0], u"abcdef");
    // A wide unit in the new part: the entry is written anew, kept part too.
    List.PutTail(0, u"abcdef\u20AC", 6);
    EXPECT_EQ(List[0], u"abcdef\u20AC");
    // Shrinking keeps only the units asked for.
    List.PutTail(0, u"ab", 2);
    EXPECT_EQ(List[0], u"ab");
    EXPECT_EQ(List.Count(), 1);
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
