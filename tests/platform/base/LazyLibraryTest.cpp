// Libraries loaded at their first use: a call reaches the library's own
// function, and what cannot be loaded ends the program with a message
// instead of a call through nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/LazyLibrary.h"
#include "platform/ui/gdi/DrawingLibraries.h"

namespace {

TEST(LazyLibrary, ACallReachesTheLibrarysFunction) {
    qm::LazyLibrary math("libm.so.6");
    EXPECT_DOUBLE_EQ(QM_LAZY_FUNCTION(math, cos)(0.0), 1.0);
    // The drawing calls reach the drawing libraries.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 3);
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_height(surface), 3);
    cairo_surface_destroy(surface);
}

TEST(LazyLibraryDeathTest, WhatCannotBeLoadedEndsTheProgramWithAMessage) {
    struct Case {
        const char* library;
        const char* symbol;
        const char* message;
    };
    const Case cases[] = {
        {"libqm-not-there.so.1", "cos", "cannot load library libqm-not-there.so.1"},
        {"libm.so.6", "qm_not_there", "cannot load symbol qm_not_there"},
    };
    for (const Case& c : cases) {
        EXPECT_DEATH(qm::LazyLibrary(c.library).Symbol(c.symbol), c.message) << c.library << " " << c.symbol;
    }
}

}  // namespace
