/*
 * Turns a block number into a percentage and a message, skipping a repeat of the last one.
 */
#include "controls/jobs/qln_block_progress.h"

#include <cmath>

#include "framework/core/zef_base_text.h"

bool block_progress(std::string_view caption, int32_t block, int32_t count, int32_t& last, int32_t& percent,
                    std::string& message) {
  if (count <= 0 || block == last) return false;
  last = block;
  double value = double(block - 1) / (double(count) / 100);
  // Block 0 goes below zero and is raised; block 3 of 3 gives 67.
  if (!(value > 0)) value = 0;
  if (value > 100) value = 100;
  percent = int32_t(std::nearbyint(value));
  message = std::string(caption) + int_to_text(NUM_GROUP, 0, block) + " of " + int_to_text(NUM_GROUP, 0, count);
  return true;
}
