#include <platform/Strings.h>

#include <algorithm>

#include <platform/Text.h>

namespace cps {

void RaiseListIndexError(Integer Index)
{
    throw EListError(u"List index out of bounds (" + DecimalText(Index) + u")");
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
