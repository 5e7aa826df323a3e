/// @file
/// String lists: TStrings (the interface) and TStringList (unsorted, duplicates allowed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <platform/Errors.h>
#include <platform/Object.h>

namespace cps {

/// A list of texts, indexed from 0: the lines of a child's output, the
/// entries of an environment, the lines of a memo.
class TStrings : public TPersistent {
public:
    /// The number of entries.
    virtual Integer Count() const = 0;
    virtual String Get(Integer Index) const = 0;      ///< raises EListError outside 0..Count-1
    /// Replaces entry Index; raises EListError outside 0..Count-1.
    virtual void Put(Integer Index, const String& S) = 0;
    /// Inserts S before entry Index (Count: at the end); raises EListError
    /// outside 0..Count.
    virtual void Insert(Integer Index, const String& S) = 0;
    /// Removes entry Index; raises EListError outside 0..Count-1.
    virtual void Delete(Integer Index) = 0;
    /// Removes every entry.
    virtual void Clear() = 0;

    Integer Add(const String& S);  ///< appends, returns the new index
    /// Get(Index).
    String operator[](Integer Index) const { return Get(Index); }
    void Assign(const TPersistent& Source) override;  ///< from any TStrings: copies the entries
    /// The entries joined, each followed by CR LF.
    String Text() const;
};

/// The list of texts kept in memory: unsorted, duplicates allowed.
class TStringList : public TStrings {
public:
    /// An empty list.
    TStringList() = default;
    ///@{
    /// A copy of Other's entries.
    TStringList(const TStringList& Other);
    TStringList& operator=(const TStringList& Other);
    ///@}
    ///@{
    /// Takes Other's entries; Other is left empty.
    TStringList(TStringList&& Other) noexcept;
    TStringList& operator=(TStringList&& Other) noexcept;
    ///@}
    ~TStringList() override;

    Integer Count() const override;
    String Get(Integer Index) const override;
    void Put(Integer Index, const String& S) override;
    void Insert(Integer Index, const String& S) override;
    void Delete(Integer Index) override;
    void Clear() override;

    /// Put for an entry whose first Kept units are known to be those of S
    /// already: only the rest is written, so a growing line is not copied
    /// again each time it is replaced.
    void PutTail(Integer Index, const String& S, std::size_t Kept);
    /// Counts the changes to the list, so that a writer can tell whether
    /// anyone else changed it since its own last change.
    std::uint64_t Changes() const { return FChanges; }

private:
    // A list may hold millions of short lines: the entries are packed into
    // large shared blocks instead of one heap block each, and an entry whose
    // units are all below 0x100 keeps one byte per unit. An entry too long
    // for a shared block has a block of its own, with room to grow.
    struct TEntry {
        char* Data = nullptr;
        std::uint64_t Length : 62;  // units
        std::uint64_t Wide : 1;     // two bytes per unit, else one
        std::uint64_t Own : 1;      // Data lies in a block of its own
    };
    struct TBlock {
        std::unique_ptr<char[]> Data;
        std::size_t Used;
    };

    static std::size_t Bytes(const TEntry& Entry) { return static_cast<std::size_t>(Entry.Length << Entry.Wide); }
    // Stores Length units of Text (Wide: some unit is 0x100 or above); an
    // entry of its own gets room for RoomBytes.
    TEntry Store(const char16_t* Text, std::size_t Length, bool Wide, std::size_t RoomBytes);
    // Stores all of S, with room for just that.
    TEntry Store(const String& S);
    // Room in the shared blocks for Bytes bytes.
    char* Carve(std::size_t Bytes);
    // Lets the entry's units go.
    void Release(const TEntry& Entry);
    // Once most of the shared blocks' bytes belong to nobody, the entries
    // are packed again into new blocks.
    void CompactIfWasteful();
    // The bytes Entry may grow to where it lies.
    std::size_t Room(const TEntry& Entry) const;
    // The last shared block, when Entry's units end where its used part does.
    TBlock* LastBlockEndingWith(const TEntry& Entry);
    const TBlock* LastBlockEndingWith(const TEntry& Entry) const;
    void FreeOwnBlocks();
    const TEntry& At(Integer Index) const;  // raises EListError outside 0..Count-1
    TEntry& At(Integer Index);

    std::vector<TEntry> FEntries;
    std::vector<TBlock> FBlocks;
    std::size_t FSharedBytes = 0;  // carved from the shared blocks, garbage included
    std::size_t FGarbage = 0;      // of those, no longer any entry's
    std::uint64_t FChanges = 0;
};

/// An index outside a list, or an entry a list does not take.
class EListError : public Exception {
public:
    using Exception::Exception;
};

/// Raises EListError "List index out of bounds (<Index>)".
[[noreturn]] void RaiseListIndexError(Integer Index);

/// A block of the entries, each followed by one NUL, with one more NUL at the
/// end (an environment block). Raises EListError "String list passed to
/// StringsToMultiSz cannot contain empty strings." when an entry is empty.
String StringsToMultiSz(const TStrings& Strings);

}  // namespace cps
