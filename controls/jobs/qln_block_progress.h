// The progress of a job that works through numbered blocks (the tool file jobs, the
// composer's document and library jobs): one rule for the percentage and the message.
//
//   if (block_progress("File Block: ", 2, 3, last, percent, message)) ...  // 33, "File Block: 2 of 3"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// When count is above 0 and the block is not the one reported last: last takes it,
// percent becomes round((block - 1) / (count / 100)) held to 0..100 and message the caption
// followed by "block of count", both numbers with thousands grouped by ","; true. False,
// changing nothing, when there is nothing to report.
bool block_progress(std::string_view caption, int32_t block, int32_t count, int32_t& last, int32_t& percent,
                    std::string& message);
