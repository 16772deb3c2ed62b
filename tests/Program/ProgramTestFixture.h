#pragma once

// The testing headers come before Xlib's, whose macros (None, Bool) would
// break them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ProgramDriver.h"
#include "XvfbServer.h"

#include <iostream>
#include <memory>

namespace VandrilTest {

// Each test has an X server and a program run of its own.
class ProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        server_ = std::make_unique<XvfbServer>();
        program_ = std::make_unique<ProgramDriver>(*server_);
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "Program output:\n" << program_->Output() << "\n";
        program_.reset();
        server_.reset();
    }

    XvfbServer& Server() { return *server_; }
    ProgramDriver& Program() { return *program_; }

private:
    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<ProgramDriver> program_;
};

} // namespace VandrilTest
