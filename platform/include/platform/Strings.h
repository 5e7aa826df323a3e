// String lists: TStrings (the interface) and TStringList (unsorted, duplicates allowed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <platform/Errors.h>
#include <platform/Object.h>

namespace cps {

class TStrings : public TPersistent {
public:
    virtual Integer Count() const = 0;
    virtual String Get(Integer Index) const = 0;      // raises EListError outside 0..Count-1
    virtual void Put(Integer Index, const String& S) = 0;
    virtual void Insert(Integer Index, const String& S) = 0;
    virtual void Delete(Integer Index) = 0;
    virtual void Clear() = 0;

    Integer Add(const String& S);  // appends, returns the new index
    String operator[](Integer Index) const { return Get(Index); }
    void Assign(const TPersistent& Source) override;  // from any TStrings: copies the entries
    // The entries joined, each followed by CR LF.
    String Text() const;
};

class TStringList : public TStrings {
public:
    Integer Count() const override;
    String Get(Integer Index) const override;
    void Put(Integer Index, const String& S) override;
    void Insert(Integer Index, const String& S) override;
    void Delete(Integer Index) override;
    void Clear() override;

    // Put for an entry whose first Kept units are known to be those of S
    // already: only the rest is written, so a growing line is not copied
    // again each time it is replaced.
    void PutTail(Integer Index, const String& S, std::size_t Kept);
    // Counts the changes to the list, so that a writer can tell whether
    // anyone else changed it since its own last change.
    std::uint64_t Changes() const { return FChanges; }

private:
    std::vector<String> FItems;
    std::uint64_t FChanges = 0;
};

class EListError : public Exception {
public:
    using Exception::Exception;
};

// Raises EListError "List index out of bounds (<Index>)".
[[noreturn]] void RaiseListIndexError(Integer Index);

// A block of the entries, each followed by one NUL, with one more NUL at the
// end (an environment block). Raises EListError "String list passed to
// StringsToMultiSz cannot contain empty strings." when an entry is empty.
String StringsToMultiSz(const TStrings& Strings);

}  // namespace cps
