// A test fixture for message-service tests: stderr echo off, captures empty,
// and the settings it names cleared again afterwards.
#pragma once

#include "platform/cfg/cfg.h"
#include "platform/msg/msg.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

class MSG_TEST_SCOPE : public ::testing::Test {
  protected:
    void SetUp() override {
        m_echo = msg_set_stderr_echo(false);
        msg_capture_clear();
        msg_debug_capture_clear();
    }
    void TearDown() override {
        for (std::string const& name : m_settings) cfg_clear_value(name.c_str());
        msg_set_stderr_echo(m_echo);
    }
    // Sets a setting for the rest of the test.
    void set(const char* name, std::string const& value) {
        m_settings.emplace_back(name);
        cfg_set_value(name, value);
    }

  private:
    bool m_echo = true;
    std::vector<std::string> m_settings;
};
