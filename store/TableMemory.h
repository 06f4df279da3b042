#pragma once
// Memory of the store's fixed-capacity tables. A table's whole capacity is
// reserved when its owner is created and never moves, but the system gives
// it physical pages only where rows are written: a table that nobody fills
// costs neither memory nor time at start (the store holds seven tables of
// about 2 MB; most sessions fill two or three). Unwritten rows read as zero
// bytes, which is every row type's default value.
//
// A page that the program may not touch follows the last row, so a write
// beyond the capacity stops the program at once instead of corrupting
// another table.

#include <cstddef>
#include <type_traits>

class CZeroedBlock {
public:
    // Throws std::bad_alloc when the space cannot be reserved.
    explicit CZeroedBlock(size_t bytes);
    ~CZeroedBlock();
    CZeroedBlock(const CZeroedBlock&) = delete;
    CZeroedBlock& operator=(const CZeroedBlock&) = delete;

    // The first byte; the block ends right before the guard page.
    void* Data() const { return m_Data; }
    size_t Size() const { return m_Size; }

    // Every byte back to zero; the written pages go back to the system.
    void Zero();

private:
    void* m_Mapping = nullptr;   // start of the reservation (page aligned)
    size_t m_MappedBytes = 0;    // without the guard page
    void* m_Data = nullptr;
    size_t m_Size = 0;
};

// `count` zero-initialised elements of a trivially copyable type whose
// all-zero bytes are its default value.
template <typename T>
class CZeroedArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit CZeroedArray(size_t count) : m_Block(count * sizeof(T)), m_Count(count) {}
    T* get() const { return static_cast<T*>(m_Block.Data()); }
    T& operator[](size_t i) const { return get()[i]; }
    size_t size() const { return m_Count; }
    void Zero() { m_Block.Zero(); }

private:
    CZeroedBlock m_Block;
    size_t m_Count;
};
