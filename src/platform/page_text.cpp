/*
 * Keeps a text in its own private anonymous mapping, sized in whole pages. Creating or growing one
 * rounds the request up, maps or remaps, then asks for huge pages once the length reaches 2 MiB. A
 * null pointer with zero capacity means no mapping; moves leave their source in that state, so
 * each region is unmapped by one owner.
 */
#include "platform/page_text.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace velmora {
namespace {

// A text this large is laid on huge pages where the system offers them: a handful of faults
// instead of one per page while it is read in.
constexpr std::size_t huge_page_size = std::size_t{2} << 20;

// Rounds up: with 4096-byte pages, 5000 becomes 9095 / 4096 * 4096 = 8192. Near the top of the
// range the sum wraps and the result falls below the request, which is what the callers test for.
std::size_t whole_pages(std::size_t bytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

void advise_huge_pages(void* start, std::size_t length) {
    // Only advice: without huge pages the text lies on ordinary ones.
    if (length >= huge_page_size) (void)::madvise(start, length, MADV_HUGEPAGE);
}

}  // namespace

PageText::PageText(PageText&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

PageText& PageText::operator=(PageText&& other) noexcept {
    if (this != &other) {
        // The mapping held so far has to go before its address is overwritten.
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

std::expected<PageText, int> PageText::with_capacity(std::size_t capacity) {
    PageText text;
    if (capacity == 0) return text;
    const std::size_t length = whole_pages(capacity);
    if (length < capacity) return std::unexpected(ENOMEM);
    void* start = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return std::unexpected(errno);
    advise_huge_pages(start, length);
    text.data_ = static_cast<char*>(start);
    text.capacity_ = length;
    return text;
}

std::expected<PageText, int> PageText::copy_of(std::string_view text) {
    auto copy = with_capacity(text.size());
    if (!copy) return copy;
    if (!text.empty()) std::memcpy(copy->data_, text.data(), text.size());
    copy->size_ = text.size();
    return copy;
}

bool PageText::reserve(std::size_t capacity) noexcept {
    if (capacity <= capacity_) return true;
    const std::size_t length = whole_pages(capacity);
    if (length < capacity) return false;
    // Either a first mapping or a resize that may move the text, so earlier views and free_room
    // pointers no longer hold. On failure the old mapping and the members stay as they were.
    void* start = data_ == nullptr
                      ? ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                      : ::mremap(data_, capacity_, length, MREMAP_MAYMOVE);
    if (start == MAP_FAILED) return false;
    advise_huge_pages(start, length);
    data_ = static_cast<char*>(start);
    capacity_ = length;
    return true;
}

void PageText::release() noexcept {
    if (data_ != nullptr) ::munmap(data_, capacity_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

}  // namespace velmora
