// Precompiled beside the standard headers for every test program: GoogleTest, and the
// standard headers a fifth to a third of the tests include for their files, helper threads
// and waits. Never included by name: a test still includes what it uses.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
