// Each program keeps the texts of its messages in one table, its messages.h,
// each text with "{}" where a value goes; its manual page lists the same
// texts in its MESSAGES section (tests/manual_pages_test.cpp holds them to
// each other).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace qv {

// The text with each "{}" in turn replaced by the next of `values`.
std::string Filled(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace qv
