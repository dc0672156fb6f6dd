#include "report/output/codec/deflate_memo.h"

#include "report/output/codec/deflate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace report::output {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Inputs of one size that differ in one byte only, as icons of one size do.
Bytes Icon(std::uint8_t mark, std::size_t size = 1024)
{
    Bytes bytes(size, 0x7F);
    bytes[size / 2] = mark;
    return bytes;
}

// Whatever was kept, each answer is the stream Deflate gives for that very input: inputs
// seen again, inputs that look alike, inputs pushed out and back, and inputs too large to keep.
TEST(DeflateMemo, EveryAnswerIsTheStreamOfThatInput)
{
    DeflateMemo memo(3, 4096);
    const std::vector<Bytes> inputs = {
        Icon(1),       Icon(2), Icon(1),       Icon(3), Icon(2), Icon(4), Icon(1),
        Icon(1, 8192), Icon(5), Icon(1, 8192), Icon(4), {},      Icon(2), Icon(3),
    };
    for (std::size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(memo.Deflated(inputs[i]), Deflate(inputs[i])) << "input " << i;
}

// What a memo of 2 inputs of up to 1000 bytes holds: inputs up to that size and no larger, the
// 2 latest kept, the oldest put out first.
TEST(DeflateMemo, WhatIsKeptStaysWithinItsBounds)
{
    struct Row {
        const char* name;
        std::vector<std::size_t> sizes;  // each input a different one
        std::vector<std::size_t> kept;   // the inputs held afterwards, by their place in `sizes`
    };
    const Row rows[] = {
        {"an input of the largest size", {1000}, {0}},
        {"an input a byte larger", {1001}, {}},
        {"a larger input between two kept", {100, 1001, 200}, {0, 2}},
        {"a third input puts out the first", {100, 200, 300}, {1, 2}},
        {"round after round", {100, 200, 300, 400, 500}, {3, 4}},
        {"an input asked for again is not new", {100, 200, 100, 300}, {1, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DeflateMemo memo(2, 1000);
        std::vector<Bytes> inputs;
        for (const std::size_t size : row.sizes) {
            // The same size asked for again is the same input.
            const auto seen =
                std::find_if(inputs.begin(), inputs.end(), [&](const Bytes& b) { return b.size() == size; });
            inputs.push_back(seen != inputs.end() ? *seen : Icon(static_cast<std::uint8_t>(inputs.size()), size));
            EXPECT_EQ(memo.Deflated(inputs.back()), Deflate(inputs.back()));
        }
        std::size_t expected = 0;
        for (const std::size_t i : row.kept)
            expected += inputs[i].size() + Deflate(inputs[i]).size();
        EXPECT_EQ(memo.KeptBytes(), expected);
    }
}

// A memo that keeps nothing still deflates.
TEST(DeflateMemo, AMemoOfNoInputsDeflatesEachTime)
{
    DeflateMemo memo(0, 4096);
    EXPECT_EQ(memo.Deflated(Icon(1)), Deflate(Icon(1)));
    EXPECT_EQ(memo.Deflated(Icon(2)), Deflate(Icon(2)));
}

}  // namespace
}  // namespace report::output
