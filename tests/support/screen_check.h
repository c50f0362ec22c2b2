// What a screenshot of the real binary must show, drawn here with the
// program's own platform layer and compared pixel for pixel.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/program_run.h"

// The message box (title, lines split at '|', an Ok button) stands in the
// screenshot exactly as the platform draws it.
::testing::AssertionResult shows_message_box(const Picture& shot, const std::string& title, const std::string& text);

// The title bar begins with `left` (the clock at its right end is not compared).
::testing::AssertionResult title_begins_with(const Picture& shot, const std::string& left);

// How many pixels of the screenshot differ from the text as the platform
// draws it at (x, y) in this font and colour; what lies past the screen's
// edge is not compared.
int text_difference(const Picture& shot, int x, int y, int font, int color, const std::string& text);
