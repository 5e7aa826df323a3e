#include <platform/Strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cps {

namespace {

// Shared blocks are this large; an entry longer than kSharedMaxBytes gets a
// block of its own, so a shared block wastes little when the next entry
// does not fit at its end.
constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr std::size_t kSharedMaxBytes = 16 * 1024;

// An own block starts with the room it has for units.
constexpr std::size_t kOwnHeader = sizeof(std::size_t);

// Both loops below take four units at a time as one 64-bit word, or with
// SSE2 sixteen at a time.
std::uint64_t Units4(const char16_t* Text)
{
    // Copying through memcpy allows any alignment of Text and breaks no aliasing rule.
    std::uint64_t Word;
    std::memcpy(&Word, Text, sizeof Word);
    return Word;
}

// Ors all units together and tests the high bytes once at the end. A unit 0x00E9 leaves them zero,
// while 0x20AC leaves 0x2000 and makes the text wide.
bool AnyWide(const char16_t* Text, std::size_t Length)
{
    std::size_t I = 0;
    std::uint64_t Bits = 0;
#if defined(__SSE2__)
    __m128i Vector = _mm_setzero_si128();
    for (; Length - I >= 16; I += 16) {
        Vector = _mm_or_si128(Vector, _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text + I)));
        Vector = _mm_or_si128(Vector, _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text + I + 8)));
    }
    // Folds the upper eight bytes onto the lower eight, so that Bits covers all eight lanes.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&Bits), _mm_or_si128(Vector, _mm_srli_si128(Vector, 8)));
#endif
    for (; Length - I >= 4; I += 4)
        Bits |= Units4(Text + I);
    for (; I < Length; ++I)
        Bits |= Text[I];
    return (Bits & 0xFF00FF00FF00FF00ull) != 0;
}

// To must have room for Length bytes, or twice that when Wide. Narrow writing keeps just the low
// byte, so the caller must have ruled out wide units.
void Write(char* To, const char16_t* Text, std::size_t Length, bool Wide)
{
    if (Length == 0)
        return;
    if (Wide) {
        std::memcpy(To, Text, Length * sizeof(char16_t));
        return;
    }
    std::size_t I = 0;
#if defined(__SSE2__)
    // Every unit is below 0x100, so packing with saturation keeps it as it is.
    for (; Length - I >= 16; I += 16) {
        const __m128i Low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text + I));
        const __m128i High = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text + I + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(To + I), _mm_packus_epi16(Low, High));
    }
#endif
    for (; Length - I >= 4; I += 4) {
        // The low bytes of the word's four 16-bit lanes, packed into its low
        // four bytes in the same order.
        std::uint64_t Word = Units4(Text + I);
        // For "ABCD" the word 0x0044004300420041 becomes 0x0000444300004241 here, and the next
        // line packs it to 0x44434241.
        Word = (Word | (Word >> 8)) & 0x0000FFFF0000FFFFull;
        const auto Packed = static_cast<std::uint32_t>(Word | (Word >> 16));
        std::memcpy(To + I, &Packed, sizeof Packed);
    }
    for (; I < Length; ++I)
        To[I] = static_cast<char>(static_cast<unsigned char>(Text[I]));
}

// Returns the address behind the header, so the block can only be freed through FreeOwnBlock,
// which steps back to its real start.
char* NewOwnBlock(std::size_t Room)
{
    char* const Block = new char[kOwnHeader + Room];
    std::memcpy(Block, &Room, sizeof Room);
    return Block + kOwnHeader;
}

std::size_t OwnRoom(const char* Data)
{
    std::size_t Room;
    std::memcpy(&Room, Data - kOwnHeader, sizeof Room);
    return Room;
}

void FreeOwnBlock(char* Data) { delete[] (Data - kOwnHeader); }

// Room for an entry of its own that grows: twice what it needs now, so
// that growing it copies it only each time it doubles.
std::size_t GrowingRoom(std::size_t Bytes)
{
    // Near the top of the range doubling would wrap round to a small size, so the plain size is
    // used there.
    return Bytes > std::numeric_limits<std::size_t>::max() / 2 ? Bytes : 2 * Bytes;
}

}  // namespace

// Entries are stored anew one by one, so the copy starts without the other list's garbage or spare
// room.
TStringList::TStringList(const TStringList& Other) : TStrings(Other)
{
    for (Integer I = 0; I < Other.Count(); ++I)
        Add(Other.Get(I));
}

TStringList& TStringList::operator=(const TStringList& Other)
{
    if (this != &Other) {
        // The copy is complete before this list is touched; if it fails, the old content stays.
        TStringList Copy(Other);
        *this = std::move(Copy);
    }
    return *this;
}

TStringList::TStringList(TStringList&& Other) noexcept
    : TStrings(std::move(Other)),
      FEntries(std::move(Other.FEntries)),
      FBlocks(std::move(Other.FBlocks)),
      FSharedBytes(std::exchange(Other.FSharedBytes, 0)),
      FGarbage(std::exchange(Other.FGarbage, 0)),
      FChanges(Other.FChanges)
{
    Other.FEntries.clear();
    Other.FBlocks.clear();
    ++Other.FChanges;
}

TStringList& TStringList::operator=(TStringList&& Other) noexcept
{
    if (this != &Other) {
        // Own blocks hang on raw pointers in FEntries and must be freed before the entries are
        // overwritten. Clear also counts the change, as FChanges is not taken over from Other.
        Clear();
        FEntries = std::move(Other.FEntries);
        FBlocks = std::move(Other.FBlocks);
        FSharedBytes = std::exchange(Other.FSharedBytes, 0);
        FGarbage = std::exchange(Other.FGarbage, 0);
        // A vector that was move-assigned from need not be empty, and an entry left in it would
        // have its own block freed twice.
        Other.FEntries.clear();
        Other.FBlocks.clear();
        ++Other.FChanges;
    }
    return *this;
}

TStringList::~TStringList()
{
    FreeOwnBlocks();
}

Integer TStringList::Count() const
{
    return static_cast<Integer>(FEntries.size());
}

const TStringList::TEntry& TStringList::At(Integer Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
    return FEntries[static_cast<std::size_t>(Index)];
}

TStringList::TEntry& TStringList::At(Integer Index)
{
    return const_cast<TEntry&>(std::as_const(*this).At(Index));
}

String TStringList::Get(Integer Index) const
{
    const TEntry& Entry = At(Index);
    const auto Length = static_cast<std::size_t>(Entry.Length);
    if (!Entry.Wide) {
        // Widened as it is copied, in one pass.
        const auto* Narrow = reinterpret_cast<const unsigned char*>(Entry.Data);
        return String(Narrow, Narrow + Length);
    }
    // Copied as bytes: a wide entry may start at an odd address.
    String Text(Length, u'\0');
    std::memcpy(Text.data(), Entry.Data, Bytes(Entry));
    return Text;
}

void TStringList::Put(Integer Index, const String& S)
{
    TEntry& Entry = At(Index);
    ++FChanges;
    // The new text is stored before the old is released, so a failed allocation leaves the entry
    // as it was.
    const TEntry Stored = Store(S);
    Release(Entry);
    Entry = Stored;
    CompactIfWasteful();
}

void TStringList::Insert(Integer Index, const String& S)
{
    if (Index < 0 || Index > Count())
        RaiseListIndexError(Index);
    ++FChanges;
    const TEntry Stored = Store(S);
    try {
        FEntries.insert(FEntries.begin() + Index, Stored);
    } catch (...) {
        // The entry did not get into the list, so nothing else would free its own block or account
        // for its shared bytes.
        Release(Stored);
        throw;
    }
}

void TStringList::Delete(Integer Index)
{
    // At raises for a bad index before anything has changed.
    Release(At(Index));
    ++FChanges;
    FEntries.erase(FEntries.begin() + Index);
    CompactIfWasteful();
}

void TStringList::Clear()
{
    ++FChanges;
    // Must run before FEntries is cleared, since it finds the own blocks through the entries.
    FreeOwnBlocks();
    FEntries.clear();
    FBlocks.clear();
    FSharedBytes = 0;
    FGarbage = 0;
}

// Replaces an entry by S when the caller knows that their first Kept units are equal; those units
// are neither compared nor, in place, written again.
void TStringList::PutTail(Integer Index, const String& S, std::size_t Kept)
{
    TEntry& Entry = At(Index);
    ++FChanges;
    // Kept may exceed either text: with an old length of 10, a new length of 6 and Kept 8, it
    // becomes 6 and nothing is written.
    Kept = std::min({Kept, static_cast<std::size_t>(Entry.Length), S.size()});
    // The kept units of a narrow entry are known to fit in a byte, so only the tail is scanned. A
    // wide entry stays wide here even if its new text would fit.
    const bool Wide = Entry.Wide || AnyWide(S.data() + Kept, S.size() - Kept);
    const std::size_t OldBytes = Bytes(Entry);
    const std::size_t NewBytes = S.size() << Wide;
    if (Wide == static_cast<bool>(Entry.Wide) && NewBytes <= Room(Entry)) {
        Write(Entry.Data + (Kept << Wide), S.data() + Kept, S.size() - Kept, Wide);
        if (!Entry.Own) {
            // The check works with the entry's old length, so Length may change only after it. If
            // Used is 1000 and the entry goes from 10 to 15 bytes, Used becomes 1005.
            if (TBlock* const Last = LastBlockEndingWith(Entry)) {
                // The last entry of the last block grows or shrinks in place.
                Last->Used = Last->Used - OldBytes + NewBytes;
                FSharedBytes = FSharedBytes - OldBytes + NewBytes;
            } else {
                FGarbage += OldBytes - NewBytes;  // only shrinks: Room is its size
            }
        }
        Entry.Length = S.size();
        return;
    }
    // Written anew. A long entry is let go first, so that its old and its
    // new block are never held at once.
    const bool Own = NewBytes > kSharedMaxBytes;
    if (Entry.Own) {
        const TEntry Old = Entry;
        // Emptied before its block is freed: if Store then throws, the list holds an empty string
        // and not a pointer to freed memory.
        Entry = TEntry{};
        Release(Old);
        Entry = Store(S.data(), S.size(), Wide, GrowingRoom(NewBytes));
    } else {
        const TEntry Stored = Store(S.data(), S.size(), Wide, Own ? GrowingRoom(NewBytes) : NewBytes);
        Release(Entry);
        Entry = Stored;
    }
    CompactIfWasteful();
}

TStringList::TEntry TStringList::Store(const String& S)
{
    const bool Wide = AnyWide(S.data(), S.size());
    // Asks for exactly the bytes needed; spare room is given only to entries that PutTail has to
    // move.
    return Store(S.data(), S.size(), Wide, S.size() << Wide);
}

TStringList::TEntry TStringList::Store(const char16_t* Text, std::size_t Length, bool Wide, std::size_t RoomBytes)
{
    TEntry Entry{};
    Entry.Length = Length;
    Entry.Wide = Wide;
    // RoomBytes, not the text's size, decides the place: 10,000 bytes with room for 20,000 get an
    // own block. A shared entry is carved without its spare room.
    if (RoomBytes > kSharedMaxBytes) {
        Entry.Data = NewOwnBlock(RoomBytes);
        Entry.Own = 1;
    } else {
        Entry.Data = Carve(Bytes(Entry));
    }
    Write(Entry.Data, Text, Length, Wide);
    return Entry;
}

char* TStringList::Carve(std::size_t Count)
{
    if (Count == 0)
        return nullptr;
    // Count always fits an empty block: a new shared entry has at most kSharedMaxBytes, and one
    // that grew in place still ended inside its block. The unused end of the previous block is not
    // counted as garbage.
    if (FBlocks.empty() || kBlockBytes - FBlocks.back().Used < Count)
        FBlocks.push_back(TBlock{std::unique_ptr<char[]>(new char[kBlockBytes]), 0});
    TBlock& Block = FBlocks.back();
    char* const Data = Block.Data.get() + Block.Used;
    Block.Used += Count;
    // FSharedBytes counts carved bytes, including those that later become garbage.
    FSharedBytes += Count;
    return Data;
}

void TStringList::Release(const TEntry& Entry)
{
    if (Entry.Own) {
        FreeOwnBlock(Entry.Data);
        return;
    }
    const std::size_t Count = Bytes(Entry);
    if (TBlock* const Last = LastBlockEndingWith(Entry)) {
        // The last entry of the last block: its room is carved again.
        Last->Used -= Count;
        FSharedBytes -= Count;
    } else {
        FGarbage += Count;
    }
}

std::size_t TStringList::Room(const TEntry& Entry) const
{
    if (Entry.Own)
        return OwnRoom(Entry.Data);
    const std::size_t Count = Bytes(Entry);
    // The last entry can run on to the block's end: 100 bytes in a block with 1000 used have room
    // for 100 + 261,144. It may thus outgrow kSharedMaxBytes without moving.
    if (const TBlock* const Last = LastBlockEndingWith(Entry))
        return Count + (kBlockBytes - Last->Used);
    return Count;
}

TStringList::TBlock* TStringList::LastBlockEndingWith(const TEntry& Entry)
{
    const std::size_t Count = Bytes(Entry);
    // An empty entry has no data and an own entry lies outside the shared blocks, so neither can
    // end the last one.
    if (Entry.Own || Count == 0 || FBlocks.empty())
        return nullptr;
    TBlock& Last = FBlocks.back();
    return Entry.Data + Count == Last.Data.get() + Last.Used ? &Last : nullptr;
}

const TStringList::TBlock* TStringList::LastBlockEndingWith(const TEntry& Entry) const
{
    // The cast only reuses the search, which modifies nothing.
    return const_cast<TStringList*>(this)->LastBlockEndingWith(Entry);
}

void TStringList::FreeOwnBlocks()
{
    for (const TEntry& Entry : FEntries)
        if (Entry.Own)
            FreeOwnBlock(Entry.Data);
}

void TStringList::CompactIfWasteful()
{
    // Repacks once garbage reaches both a block's size and half of the shared bytes. With 600 KB
    // shared, 290 KB of garbage is left alone and 300 KB is packed, so a pass never copies more
    // than it recovers.
    if (FGarbage < kBlockBytes || FGarbage < FSharedBytes - FGarbage)
        return;
    std::vector<TBlock> Old;
    // Old keeps the previous blocks alive while their bytes are copied, and Carve starts with
    // fresh ones.
    Old.swap(FBlocks);
    const std::size_t OldShared = std::exchange(FSharedBytes, 0);
    try {
        std::vector<char*> Moved;
        Moved.reserve(FEntries.size());
        for (const TEntry& Entry : FEntries) {
            if (Entry.Own) {
                Moved.push_back(Entry.Data);
                continue;
            }
            char* const To = Carve(Bytes(Entry));
            if (To)
                std::memcpy(To, Entry.Data, Bytes(Entry));
            Moved.push_back(To);
        }
        // The entries are redirected only after every copy has succeeded; until then they point
        // into Old, which makes the way back below possible.
        for (std::size_t I = 0; I < FEntries.size(); ++I)
            FEntries[I].Data = Moved[I];
    } catch (const std::bad_alloc&) {
        // Packing is only an economy: without the memory for it the entries
        // stay where they are.
        FBlocks.swap(Old);
        // FGarbage is left as it is, so a later change tries again.
        FSharedBytes = OldShared;
        return;
    }
    FGarbage = 0;
}

}  // namespace cps
