#include <platform/Strings.h>

#include <algorithm>
#include <string>

namespace cps {

void RaiseListIndexError(Integer Index)
{
    const std::string Digits = std::to_string(Index);
    throw EListError(u"List index out of bounds (" + String(Digits.begin(), Digits.end()) + u")");
}

Integer TStrings::Add(const String& S)
{
    const Integer Index = Count();
    Insert(Index, S);
    return Index;
}

void TStrings::Assign(const TPersistent& Source)
{
    if (const auto* Other = dynamic_cast<const TStrings*>(&Source)) {
        if (Other == this)
            return;
        Clear();
        for (Integer I = 0; I < Other->Count(); ++I)
            Add(Other->Get(I));
        return;
    }
    TPersistent::Assign(Source);
}

String TStrings::Text() const
{
    String Result;
    for (Integer I = 0; I < Count(); ++I) {
        Result += Get(I);
        Result += u"\r\n";
    }
    return Result;
}

Integer TStringList::Count() const
{
    return static_cast<Integer>(FItems.size());
}

String TStringList::Get(Integer Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
    return FItems[static_cast<std::size_t>(Index)];
}

void TStringList::Put(Integer Index, const String& S)
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
    ++FChanges;
    FItems[static_cast<std::size_t>(Index)] = S;
}

void TStringList::Insert(Integer Index, const String& S)
{
    if (Index < 0 || Index > Count())
        RaiseListIndexError(Index);
    ++FChanges;
    FItems.insert(FItems.begin() + Index, S);
}

void TStringList::Delete(Integer Index)
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
    ++FChanges;
    FItems.erase(FItems.begin() + Index);
}

void TStringList::Clear()
{
    ++FChanges;
    FItems.clear();
}

void TStringList::PutTail(Integer Index, const String& S, std::size_t Kept)
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
    ++FChanges;
    String& Entry = FItems[static_cast<std::size_t>(Index)];
    if (S.size() > Entry.capacity()) {
        // Growing in place would hold the old and the new block at once:
        // the entry is let go and written anew, with room for S's.
        Entry = String();
        Entry.reserve(S.capacity());
        Kept = 0;
    }
    Kept = std::min({Kept, Entry.size(), S.size()});
    Entry.resize(Kept);
    Entry.append(S, Kept, String::npos);
}

String StringsToMultiSz(const TStrings& Strings)
{
    String Block;
    for (Integer I = 0; I < Strings.Count(); ++I) {
        const String Entry = Strings.Get(I);
        if (Entry.empty())
            throw EListError(u"String list passed to StringsToMultiSz cannot contain empty strings.");
        Block += Entry;
        Block += u'\0';
    }
    Block += u'\0';
    return Block;
}

}  // namespace cps
