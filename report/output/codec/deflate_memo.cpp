/*
 * Deflates an input only when no kept entry holds the same bytes, checked by comparing against
 * each entry in turn. Inputs it may keep fill free slots first and then replace slots in turn; any
 * other input goes into one scratch stream.
 */
#include "report/output/codec/deflate_memo.h"

#include "report/output/codec/deflate.h"

#include <algorithm>

namespace report::output {

DeflateMemo::DeflateMemo(std::size_t maxInputs, std::size_t maxInputBytes)
    : maxInputs_(maxInputs), maxInputBytes_(maxInputBytes)
{}

const std::vector<std::uint8_t>& DeflateMemo::Deflated(std::span<const std::uint8_t> plain)
{
    for (const Entry& entry : entries_) {
        if (std::ranges::equal(entry.plain, plain))
            return entry.coded;
    }
    if (maxInputs_ == 0 || plain.size() > maxInputBytes_) {
        // The reference to uncached_ holds only until the next call that skips the memo overwrites
        // it.
        uncached_ = Deflate(plain);
        return uncached_;
    }
    Entry fresh{.plain = {plain.begin(), plain.end()}, .coded = Deflate(plain)};
    if (entries_.size() < maxInputs_) {
        entries_.push_back(std::move(fresh));
        return entries_.back().coded;
    }
    // Oldest first out: a report's icons are few, and all come back soon.
    Entry& replaced = entries_[next_];
    // With maxInputs 3, slots are replaced 0, 1, 2, 0 and so on; the modulo never divides by zero,
    // because maxInputs_ 0 returned above.
    next_ = (next_ + 1) % maxInputs_;
    replaced = std::move(fresh);
    return replaced.coded;
}

std::size_t DeflateMemo::KeptBytes() const
{
    std::size_t bytes = 0;
    for (const Entry& entry : entries_)
        bytes += entry.plain.size() + entry.coded.size();
    return bytes;
}

}  // namespace report::output
