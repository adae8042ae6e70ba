// An asker that answers the page's questions from a script and records
// what it was asked and told.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "viewer/waveform/model/kx_wave_prompts.h"

namespace KelvoxTest {

class TScriptedAsker : public Kelvox::TKxAsker {
 public:
  // The next answers of input boxes in order; an exhausted script cancels.
  std::deque<std::string> answers;
  bool confirm = true;
  std::vector<Kelvox::TKxPrompt> asked;
  std::vector<std::string> told;
  int confirms = 0;
  // The fixed-point dialog's answer (none: cancelled) and what it started with.
  std::deque<Kelvox::TKxFixedPoint> fixed_points;
  std::vector<Kelvox::TKxFixedPoint> fixed_asked;
  // The files and colours chosen in order (none left: cancelled).
  std::deque<std::string> files;
  std::deque<uint32_t> colours;

  bool Ask(const Kelvox::TKxPrompt& prompt, std::string& answer) override {
    asked.push_back(prompt);
    if (answers.empty()) return false;
    answer = answers.front();
    answers.pop_front();
    return true;
  }
  void Tell(const std::string& message) override { told.push_back(message); }
  bool Confirm(const std::string& question) override {
    told.push_back(question);
    ++confirms;
    return confirm;
  }
  bool AskFixedPoint(Kelvox::TKxFixedPoint& choice) override {
    fixed_asked.push_back(choice);
    if (fixed_points.empty()) return false;
    choice = fixed_points.front();
    fixed_points.pop_front();
    return true;
  }
  bool AskOpenFile(const std::string&, const std::string&, std::string& path) override {
    if (files.empty()) return false;
    path = files.front();
    files.pop_front();
    return true;
  }
  bool AskColour(uint32_t& colour) override {
    if (colours.empty()) return false;
    colour = colours.front();
    colours.pop_front();
    return true;
  }
};

}  // namespace KelvoxTest
