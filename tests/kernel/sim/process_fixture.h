// Small designs built through the kernel's own API: a kernel made ready to
// run, processes whose bodies are lambdas, and a log of what they did when.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/kelvox.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/sim/kx_user_process.h"
#include "tests/support/capture_sink.h"

namespace KelvoxTest {

using Log = std::vector<std::string>;

inline std::vector<std::string>& ProcessLog() {
  static std::vector<std::string> log;
  return log;
}

// "what@time" into the log.
inline void LogAt(const std::string& what) { ProcessLog().push_back(what + "@" + Kelvox::gKxSim->NowText()); }

// The log ordered by time, entries of one time by their text: processes
// of one step run in the order of their addresses.
inline std::vector<std::string> ByTime(std::vector<std::string> log) {
  auto time = [](const std::string& entry) { return std::stoull(entry.substr(entry.rfind('@') + 1)); };
  std::sort(log.begin(), log.end(), [&](const std::string& x, const std::string& y) {
    return time(x) != time(y) ? time(x) < time(y) : x < y;
  });
  return log;
}

// A process of a design whose body is a function of the process.
class TScript : public Kelvox::TKxProcess {
 public:
  using TBody = std::function<void(TScript&)>;
  TScript(const char* name, uint32_t flags, TBody body, Kelvox::TKxProcess* parent = nullptr)
      : TKxProcess(name, flags, parent), body_(std::move(body)) {}
  void Body() override { body_(*this); }

 private:
  TBody body_;
};

// Counts how often it is scheduled, and is never filed anywhere.
struct TCounting : Kelvox::TKxProcessBase {
  int scheduled = 0;
  void Schedule() override { ++scheduled; }
};

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Kelvox::ClearExceptionCounts();
    ProcessLog().clear();
    kernel.Reset(0, 0, 0);  // ready to run
    ClearCaptured();
  }
  void TearDown() override { Kelvox::ClearExceptionCounts(); }

  // A named variable of the design, made by the declaring operation given.
  Kelvox::TKxVar* Reg(const char* name, int32_t msb = 0, int32_t lsb = 0) {
    auto* v = Keep(new Kelvox::TKxVar);
    v->DeclareReg(name, msb, lsb);
    return v;
  }
  Kelvox::TKxVar* Event(const char* name) {
    auto* v = Keep(new Kelvox::TKxVar);
    v->DeclareEvent(name);
    return v;
  }
  Kelvox::TKxVar* Keep(Kelvox::TKxVar* v) {
    variables_.emplace_back(v);
    return v;
  }
  // The text of a variable's value in binary.
  static std::string Bin(Kelvox::TKxVar* v) {
    return v->GetString(Kelvox::kVarValueText, Kelvox::kFmtBinary);
  }
  std::string Output() {
    Kelvox::KxOutput().Flush();
    return CapturedText();
  }

  Kelvox::TKelvox kernel{CaptureSink, true};

 private:
  // Declared after the kernel, so destroyed before it: the variables go
  // first, then the modules with their processes.
  std::vector<std::unique_ptr<Kelvox::TKxVar>> variables_;
};

}  // namespace KelvoxTest
