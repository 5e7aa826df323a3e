// String lists: TStrings (the interface) and TStringList (unsorted, duplicates allowed).
#pragma once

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

private:
    std::vector<String> FItems;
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
