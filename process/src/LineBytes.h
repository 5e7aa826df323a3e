// The bytes of the line being assembled, in a block grown with realloc: the
// C library then extends a large block in place or moves it by remapping its
// pages, where a string copies every byte into fresh pages that fault in
// again. On a line of megabytes that copy and those faults are most of the
// cost of assembling it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace cps {

class TLineBytes {
public:
    TLineBytes() = default;
    ~TLineBytes() { std::free(FData); }
    TLineBytes(const TLineBytes&) = delete;
    TLineBytes& operator=(const TLineBytes&) = delete;

    const char* Data() const { return FData; }
    std::size_t Size() const { return FSize; }
    std::size_t Capacity() const { return FCapacity; }
    char operator[](std::size_t Index) const { return FData[Index]; }
    std::string_view View() const { return {FData, FSize}; }

    // Room for at least Room bytes; what is held stays.
    void Reserve(std::size_t Room)
    {
        if (Room <= FCapacity)
            return;
        void* Grown = std::realloc(FData, Room);
        if (!Grown)
            throw std::bad_alloc();
        FData = static_cast<char*>(Grown);
        FCapacity = Room;
    }
    // Writes Count bytes of Run at Offset (at most the size), overwriting
    // what lies there and extending the line past its end.
    void Write(std::size_t Offset, const char* Run, std::size_t Count)
    {
        Reserve(Offset + Count);
        std::memcpy(FData + Offset, Run, Count);
        if (Offset + Count > FSize)
            FSize = Offset + Count;
    }
    // Replaces the Length bytes at Offset by the Count bytes of Run.
    void Replace(std::size_t Offset, std::size_t Length, const char* Run, std::size_t Count)
    {
        if (Count == Length) {
            if (Count > 0)
                std::memcpy(FData + Offset, Run, Count);  // nothing after it moves
            return;
        }
        const std::size_t Size = FSize - Length + Count;
        Reserve(Size);
        std::memmove(FData + Offset + Count, FData + Offset + Length, FSize - Offset - Length);
        std::memcpy(FData + Offset, Run, Count);
        FSize = Size;
    }
    // Cuts the line to its first Size bytes.
    void Truncate(std::size_t Size)
    {
        if (Size < FSize)
            FSize = Size;
    }

private:
    char* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
};

}  // namespace cps
