#include "store/TableMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>

namespace {

size_t PageSize() {
    static const size_t size = [] {
        const long p = ::sysconf(_SC_PAGESIZE);
        return p > 0 ? static_cast<size_t>(p) : size_t{4096};
    }();
    return size;
}

}  // namespace

CZeroedBlock::CZeroedBlock(size_t bytes) : m_Size(bytes) {
    const size_t page = PageSize();
    m_MappedBytes = (bytes + page - 1) / page * page;
    if (m_MappedBytes == 0) m_MappedBytes = page;
    // Anonymous private memory reads as zeros and gets a page of its own only
    // when the page is first written.
    void* p = ::mmap(nullptr, m_MappedBytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    char* base = static_cast<char*>(p);
    if (::mprotect(base + m_MappedBytes, page, PROT_NONE) != 0) {
        ::munmap(p, m_MappedBytes + page);
        throw std::bad_alloc();
    }
    m_Mapping = p;
    // The data end where the guard page begins.
    m_Data = base + (m_MappedBytes - bytes);
}

CZeroedBlock::~CZeroedBlock() {
    if (m_Mapping != nullptr) ::munmap(m_Mapping, m_MappedBytes + PageSize());
}

void CZeroedBlock::Zero() {
    if (m_Size == 0) return;
#if defined(__linux__) && defined(MADV_DONTNEED)
    // Linux gives private anonymous pages dropped this way back as zero
    // pages on the next access: no byte is written, and a table that was
    // never filled is not touched at all.
    if (::madvise(m_Mapping, m_MappedBytes, MADV_DONTNEED) == 0) return;
#endif
    std::memset(m_Data, 0, m_Size);
}
