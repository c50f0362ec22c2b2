// A Map view registered on its own, with a folder for its maps: the frame
// the view tests share.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "map/pcx_fixture.h"
#include "platform/host/keys.h"
#include "platform/host/memory.h"
#include "platform/screen/screen.h"
#include "shell/record/app_context.h"
#include "shell/views.h"
#include "support/program_run.h"
#include "views/map_view.h"
#include "views/trails_overlay.h"
#include "views/views_register.h"

// Builds an application context with one Map view as both its list of views and its current view,
// and lets a test drive it as the shell would: write a map, open it, then send fixes or keys.
// Tests look inside through s, which points at the view's own private data and is valid only
// between SetUp and TearDown. Each test has its own folder, so the maps found beside the open one
// are those it wrote.
class MapViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx_init(0);
        key_queue_clear();
        ctx->lineHeight = 8;
        ctx->charWidth = 8;
        ctx->fixSummaryOn = 1;
        map_view_register(ctx.get(), &view);
        ctx->views = ctx->currentView = &view;
        s = static_cast<MapViewState*>(view.privateData);
    }
    // What the state holds is released first, then the block itself; the other way round would
    // read freed memory.
    void TearDown() override
    {
        gfx_log_enable(false);
        map_view_state_free(s);
        mem_free(view.privateData);
        mem_free(const_cast<char*>(view.statusText));
    }
    std::string write_map(const std::string& name, int width, int height, const MapCalibration* c,
                          const PixelPattern& pattern = map_pattern)
    {
        std::string path = dir.file(name);
        write_file(path, bytes_text(pcx_file(width, height, pattern)));
        if (c) map_write_calibration(path, *c);
        return path;
    }
    // An ASSERT failing in here ends this helper but not the test that called it.
    void open(const std::string& path)
    {
        ctx->settings.mapFile = path;
        ASSERT_EQ(view.draw(ctx.get()), 1);
        // What the view asked of the shell (the status line) is done.
        view_requests_apply(ctx.get());
    }
    void fix_at(float latitude, float longitude)
    {
        ctx->fix.latitude = latitude;
        ctx->fix.longitude = longitude;
        // Without this mark refresh ignores the position.
        ctx->fix.newData = 1;
        view.refresh(ctx.get());
    }
    // Only records the waypoint; the view takes it up when it is next drawn.
    void set_goto(const char* name, float latitude, float longitude)
    {
        ctx->settings.gotoWaypoint.name = name;
        ctx->settings.gotoWaypoint.latitude = latitude;
        ctx->settings.gotoWaypoint.longitude = longitude;
        ctx->gotoChanged = 1;
    }

    std::unique_ptr<AppContext> ctx = std::make_unique<AppContext>();
    View view{};
    MapViewState* s = nullptr;
    TempDir dir;
};
