/*
 * Replaces the global Application with a fresh TApplication for each test and puts the previous
 * pointer back afterwards; the installed dialogs object is exposed to tests as dialogs.
 */
#pragma once
// Each test gets an application object of its own, with scripted dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "support/ScriptedDialogs.h"
#include "ui/Application.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Application;
    app_ = std::make_unique<TApplication>();
    Application = app_.get();
    Application->SetExeName(u"/opt/tarnwick/tarnwick");
    dialogs = ScriptedDialogs::Install();
  }
  void TearDown() override {
    // The test's application is destroyed before the old pointer is restored. Pending Qt events
    // are then processed, so deferred work left by the test runs before the next test starts.
    app_.reset();
    Application = saved_;
    QApplication::processEvents();
  }

  std::shared_ptr<ScriptedDialogs> dialogs;

 private:
  TApplication* saved_ = nullptr;
  std::unique_ptr<TApplication> app_;
};
