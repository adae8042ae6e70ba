#include "console/kx_debugger.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/kx_console_commands.h"
#include "kernel/design/kx_module.h"
#include "kernel/kx_output.h"
#include "kernel/text/kx_path_text.h"

namespace Kelvox {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\n'; }

// Splits buffer in place into at most kConsoleMaxTokens tokens. A token is
// a path as the program writes them: an escaped name inside it keeps the
// blank that closes it when the path goes on after it ("top.\a.b .x").
int Tokenize(char* buffer, const char** tokens) {
  int count = 0;
  char* p = buffer;
  while (count < kConsoleMaxTokens) {
    while (*p && IsSeparator(*p)) ++p;
    if (!*p) break;
    tokens[count++] = p;
    p += PathTextLength(p);
    // Other white space than the separators stays inside the token.
    while (*p && !IsSeparator(*p)) p += 1 + PathTextLength(p + 1);
    if (!*p) break;
    *p++ = '\0';
  }
  return count;
}

bool NameMatches(const char* name, const char* word) {
  const std::size_t length = std::strlen(word);
  return std::strlen(name) >= length && std::strncmp(name, word, length) == 0;
}

// True when module is the top or lies below it. Compares pointers only, so
// a module pointer that outlived its tree is never dereferenced.
bool InTree(const TKxModule* top, const TKxModule* module) {
  std::vector<const TKxModule*> pending{top};
  while (!pending.empty()) {
    const TKxModule* m = pending.back();
    pending.pop_back();
    for (; m; m = m->next_sibling) {
      if (m == module) return true;
      if (m->first_child) pending.push_back(m->first_child);
    }
  }
  return false;
}

std::unique_ptr<TKxCommandInterpreter> MakeDebugger() { return std::make_unique<TKxDebugger>(); }

}  // namespace

TKxDebugger::TKxDebugger()
    : commands_{{{"?", CommandHelp},
                 {"scope", CommandScope},
                 {"upscope", CommandUpscope},
                 {"var", CommandVar},
                 {"process", CommandProcess},
                 {"hierarchy", CommandHierarchy},
                 {"history", CommandHistory},
                 {"time", CommandTime}}} {}

void TKxDebugger::Echo(int count, const char* const* tokens, const char* message) const {
  std::string text = std::to_string(history_.Count()) + "> " + tokens[0] + " ";
  for (int i = 1; i < count; ++i) text.append(" ").append(tokens[i]);
  if (message) text.append(": ").append(message);
  text += '\n';
  KxOutput().Write(text.c_str());
}

TKxModule* TKxDebugger::CurrentScope() {
  TKelvoxModule* top = TopModule();
  // The tree is emptied by every load; a scope from before it is dropped
  // even when nobody told us (ForgetDesign).
  if (scope_ && (!top || !InTree(top, scope_))) scope_ = nullptr;
  if (!scope_ && top) scope_ = top->FindModule("Kelvox");
  return scope_;
}

int TKxDebugger::Execute(const char* line) {
  if (!CurrentScope()) {
    std::fputs("no design found\n", stdout);
    std::fflush(stdout);
    return -1;
  }
  const std::size_t length = line ? strnlen(line, kConsoleLineLimit) : 0;
  std::memcpy(line_, line ? line : "", length);
  line_[length] = '\0';
  const std::size_t count_before = history_.Count();
  history_.Add(line_);
  const bool added = history_.Count() != count_before;

  const char* tokens[kConsoleMaxTokens] = {};
  const int count = Tokenize(line_, tokens);
  if (count == 0) {
    if (added) history_.RemoveLast();
    return -1;
  }
  const int result = Dispatch(count, tokens);
  if (result != 0) history_.RemoveLast();
  return result;
}

// Finds the command by prefix in table order and runs it; the unknown and
// ambiguous cases print their own line.
int TKxDebugger::Dispatch(int count, const char* const* tokens) {
  const std::string number = std::to_string(history_.Count());
  std::vector<const TKxCommandEntry*> matches;
  for (const TKxCommandEntry& entry : commands_) {
    if (NameMatches(entry.name, tokens[0])) matches.push_back(&entry);
  }
  if (matches.empty()) {
    KxOutput().Write((number + "> " + tokens[0] + " - unknown command\n").c_str());
    return -1;
  }
  if (matches.size() > 1) {
    std::string text = number + "> " + tokens[0] + " - ambiguous (";
    for (std::size_t i = 0; i < matches.size(); ++i) {
      text += matches[i]->name;
      text += i + 1 < matches.size() ? "," : ")\n";
    }
    KxOutput().Write(text.c_str());
    return -1;
  }
  return matches.front()->handler(*this, count, tokens);
}

void InstallConsoleInterpreter() { SetCommandInterpreterFactory(MakeDebugger); }

}  // namespace Kelvox
