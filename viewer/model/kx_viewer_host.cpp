/*
 * Turns typed calls into requests to the host's operation table. Each call clears the one shared
 * request record, sets the fields it needs and sends it by Query, whose answer is taken as a
 * pointer, or by Command, which gives an int. As the record is shared, calls must not overlap.
 */
#include "viewer/model/kx_viewer_host.h"

#include "kernel/design/kx_var.h"

namespace Kelvox {

intptr_t TKxViewerHost::Query(int code) { return ops_ && ops_->Query ? ops_->Query(code, &request_) : 0; }

// Without a host the answer is -1, so that a load that never ran does not read as 0, success.
int TKxViewerHost::Command(int code) { return ops_ && ops_->Command ? ops_->Command(code, &request_) : -1; }

TKxModule* TKxViewerHost::TopModule() {
  Clear();
  return As<TKxModule>(Query(kQueryNavigate));
}

TKxModule* TKxViewerHost::Navigate(TKxModule* module, int code) {
  if (!module) return nullptr;
  Clear();
  request_.obj = module;
  request_.code = code;
  return As<TKxModule>(Query(kQueryNavigate));
}

std::string TKxViewerHost::ModuleText(TKxModule* module, int code) {
  if (!module) return {};
  Clear();
  request_.obj = module;
  request_.code = code;
  const char* text = As<const char>(Query(kQueryModuleText));
  // A null answer becomes an empty text, as a std::string must not be built from null.
  return text ? text : "";
}

TKxVar* TKxViewerHost::FirstVariable(TKxModule* module) {
  if (!module) return nullptr;
  Clear();
  request_.obj = module;
  return As<TKxVar>(Query(kQueryVariables));
}

TKxVar* TKxViewerHost::NextVariable(TKxVar* variable) {
  if (!variable) return nullptr;
  Clear();
  request_.obj = variable;
  return As<TKxVar>(Query(kQueryNextVar));
}

// The text is emptied first, so a false answer never leaves an old one behind; an empty answer
// still counts as true.
bool TKxViewerHost::VarText(TKxVar* variable, int code, int format, std::string& text) {
  text.clear();
  if (!variable) return false;
  Clear();
  request_.obj = variable;
  request_.code = code;
  request_.arg = format;
  const char* answer = As<const char>(Query(kQueryVarText));
  if (!answer) return false;
  text = answer;
  return true;
}

// A null variable or a null answer gives "unnamed", but an empty name is returned as it is.
std::string TKxViewerHost::VarName(TKxVar* variable) {
  std::string name;
  if (!VarText(variable, static_cast<int>(kVarName), 0, name)) return "unnamed";
  return name;
}

int TKxViewerHost::VarValue(TKxVar* variable, int code, int arg) {
  if (!variable) return 0;
  Clear();
  request_.obj = variable;
  request_.code = code;
  request_.arg = arg;
  return Command(kCommandVarValue);
}

TKxVar* TKxViewerHost::FindVar(const std::string& name) {
  Clear();
  // The request holds only a pointer, so the member keeps the characters alive while the kernel
  // reads them.
  text_ = name;
  request_.text = text_.c_str();
  return As<TKxVar>(Query(kQueryFindVar));
}

int TKxViewerHost::Precision() {
  Clear();
  return Command(kCommandPrecision);
}

int TKxViewerHost::ConsoleLine(const std::string& line) {
  Clear();
  text_ = line;
  request_.text = text_.c_str();
  return Command(kCommandConsoleLine);
}

int TKxViewerHost::LoadVcd(const std::string& path) {
  Clear();
  text_ = path;
  request_.text = text_.c_str();
  return Command(kCommandLoadVcd);
}

int TKxViewerHost::AppendVcd() {
  Clear();
  return Command(kCommandAppendVcd);
}

// The command's result is dropped, so the caller cannot tell when no host took it.
void TKxViewerHost::RunControl(int sub_code) {
  Clear();
  request_.code = sub_code;
  Command(kCommandRunControl);
}

TKxLoadProgress* TKxViewerHost::LoadProgress() {
  Clear();
  return As<TKxLoadProgress>(Query(kQueryLoadProgress));
}

}  // namespace Kelvox
