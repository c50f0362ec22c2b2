// Shared by the window kit's tests: a clean screen and key queue, keys fed
// by name or as typed text, and screen comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"

class UiScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx_init(0);
        gfx_log_enable(false);
        gfx_log_clear();
        key_queue_clear();
    }
    void TearDown() override
    {
        gfx_log_enable(false);
        key_queue_clear();
    }

    static void keys(std::initializer_list<int> codes)
    {
        for (int k : codes) key_queue_push(k);
    }
    static void type(const std::string& text)
    {
        for (char c : text) key_queue_push(key_code_for_char(c));
    }
    static std::vector<uint8_t> screen()
    {
        const uint8_t* fb = gfx_framebuffer();
        return {fb, fb + SCREEN_WIDTH * SCREEN_HEIGHT};
    }
    // A pattern that no window draws, so that restoring it is a real test.
    static void scribble()
    {
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if ((x * 7 + y * 3) % 5 == 0) {
                    gfx_color(COLOR_BLACK);
                    gfx_point(x, y);
                }
    }
    static int black_in(int x1, int y1, int x2, int y2)
    {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += gfx_pixel(x, y);
        return n;
    }
};
