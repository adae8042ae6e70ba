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
};

}  // namespace KelvoxTest
