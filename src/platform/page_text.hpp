#pragma once

#include <cstddef>
#include <expected>
#include <string_view>

namespace velmora {

// Text in memory mapped for it alone, for a large text read whole and dropped once what it says
// has been read out of it. Released, its pages go back to the system at once: a block of the
// allocator's heap would stay resident, and the memory read out of it would come on top.
class PageText {
public:
    PageText() noexcept = default;
    PageText(PageText&& other) noexcept;
    PageText& operator=(PageText&& other) noexcept;
    PageText(const PageText&) = delete;
    PageText& operator=(const PageText&) = delete;
    ~PageText() { release(); }

    // Room for at least `capacity` bytes, holding none yet; the system's error number when it
    // has no memory for them.
    static std::expected<PageText, int> with_capacity(std::size_t capacity);
    static std::expected<PageText, int> copy_of(std::string_view text);

    std::string_view view() const noexcept { return {data_, size_}; }
    std::size_t size() const noexcept { return size_; }
    std::size_t capacity() const noexcept { return capacity_; }
    // The free room behind the text, and taking `count` of its bytes into the text.
    char* free_room() noexcept { return data_ + size_; }
    void grow_into(std::size_t count) noexcept { size_ += count; }
    // Room for at least `capacity` bytes, the text kept; false (the text as it was) without memory.
    bool reserve(std::size_t capacity) noexcept;

    // Gives the pages back; the text is then empty.
    void release() noexcept;

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace velmora
