// A kernel with a capturing sink, and small helpers to load dump texts and
// read the loaded variables.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kelvox.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_parser.h"
#include "tests/kernel/vcd/vcd_test_file.h"
#include "tests/support/capture_sink.h"

namespace KelvoxTest {

class VcdReaderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Kelvox::ClearExceptionCounts();
    kernel_ = std::make_unique<Kelvox::TKelvox>(CaptureSink, true);
    // Exact message texts: no re-flowing at 80 columns.
    Kelvox::KxOutput().Configure(CaptureSink, false, 80);
    ClearCaptured();
  }
  void TearDown() override {
    kernel_.reset();
    Kelvox::ClearExceptionCounts();
  }

  int Load(const std::string& text) {
    ClearCaptured();
    return kernel_->LoadVcd(WriteTempFile("reader.vcd", text).c_str());
  }
  int Errors() { return kernel_->QueryState(Kelvox::kQueryStateReaderErrors); }
  int Warnings() { return kernel_->QueryState(Kelvox::kQueryStateReaderWarnings); }
  static std::string Out() { return CapturedText(); }

  // A variable by its dotted path below the top ("top.u1.x").
  static Kelvox::TKxVar* Var(const std::string& path) {
    return Kelvox::gKxSim->top_module->FindVariable(path.c_str());
  }
  // Binary digits of a logic value, every bit shown.
  static std::string Bits(const std::string& path) {
    Kelvox::TKxVar* v = Var(path);
    if (!v) return "(no " + path + ")";
    return v->GetString(Kelvox::kVarValueText, Kelvox::kFmtBinary | Kelvox::kFmtDigitsOnly);
  }
  static uint64_t Now() { return Kelvox::gKxSim->Now(); }
  // Records of a variable's history as "time:value" pieces.
  std::string History(const std::string& path) {
    Kelvox::TKxDumpControl* history = kernel_->GetDumpControl();
    Kelvox::TKxVar* v = Var(path);
    if (!history || !v || history->Select(v)) return "(no history)";
    std::string out;
    while (const uint32_t* time = history->TimePointer(Kelvox::kTimeCursor)) {
      const uint64_t t = static_cast<uint64_t>(time[1]) << 32 | time[0];
      Kelvox::TKxVar* value = history->Fetch(true);
      if (!out.empty()) out += ' ';
      out += std::to_string(t) + ":" +
             value->GetString(Kelvox::kVarValueText, Kelvox::kFmtBinary | Kelvox::kFmtDigitsOnly);
    }
    return out;
  }

  std::unique_ptr<Kelvox::TKelvox> kernel_;
};

// A header with one scope "top" around the given declarations.
inline std::string InTop(const std::string& declarations) {
  return "$timescale 1ns $end\n$scope module top $end\n" + declarations +
         "$upscope $end\n$enddefinitions $end\n";
}

}  // namespace KelvoxTest
