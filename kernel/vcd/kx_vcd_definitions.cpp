// The definition section: header sections, scopes and variable
// declarations.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/text/kx_multiword.h"
#include "kernel/values/kx_data.h"
#include "kernel/vcd/kx_vcd_design.h"
#include "kernel/vcd/kx_vcd_parser.h"
#include "kernel/vcd/kx_vcd_time_text.h"
#include "kernel/vcd/kx_vcd_var_decl.h"

namespace Kelvox {

namespace {

// Writes heading, the text and a line feed. The text goes out whole, however
// long, so it does not pass through a formatting buffer; a 0 byte in it
// would end it early and is shown instead.
void Echo(const char* heading, const std::string& text) {
  KxOutput().Write(heading);
  KxOutput().Write(TKxVcdScanner::Printable(text).c_str());
  KxOutput().Write("\n");
}

int Length(std::string_view text) { return static_cast<int>(std::min<std::size_t>(text.size(), 1024)); }

// Logic storage that only the replay writes: no strengths, no wired-logic
// process, not read-only.
bool Plain(const TKxData* data) {
  return data && data->IsLogic() && !data->HasStrength() && !(data->type & kDataReadOnly) && !data->IsArray();
}

// A single bit of plain storage, whose history a light one can be.
bool LightBit(const TKxVar* variable) {
  const TKxData* data = variable->data;
  return Plain(data) && data->Width() == 1 && !(variable->flags & kVarCompound);
}

// The store the declaring operations take values and names from while a
// reader declares a dump's variables.
TKxVcdDeclared* gDeclaring = nullptr;

TKxSimData* DeclaredValue(uint32_t type_word, uint32_t width) {
  return gDeclaring ? gDeclaring->NewValue(type_word, width) : nullptr;
}
char* DeclaredName(const char* text) { return gDeclaring ? gDeclaring->KeepName(text) : nullptr; }

// Installs the store for the time of the definitions, the variables'
// hooks kept as they were otherwise.
class TDeclaringInto {
 public:
  explicit TDeclaringInto(TKxVcdDeclared& declared)
      : value_(gKxVarHooks.declared_value), name_(gKxVarHooks.declared_name), previous_(gDeclaring) {
    gDeclaring = &declared;
    gKxVarHooks.declared_value = &DeclaredValue;
    gKxVarHooks.declared_name = &DeclaredName;
  }
  ~TDeclaringInto() {
    gKxVarHooks.declared_value = value_;
    gKxVarHooks.declared_name = name_;
    gDeclaring = previous_;
  }
  TDeclaringInto(const TDeclaringInto&) = delete;
  TDeclaringInto& operator=(const TDeclaringInto&) = delete;

 private:
  TKxSimData* (*value_)(uint32_t, uint32_t);
  char* (*name_)(const char*);
  TKxVcdDeclared* previous_;
};

}  // namespace

int TKxVcdParser::ReadSectionInto(std::string& text, const char* heading, int failure) {
  if (scanner_.ReadSectionText() != 0) return failure;
  text = scanner_.SectionText();
  Echo(heading, text);
  return 0;
}

int TKxVcdParser::ReadTimescale() {
  if (scanner_.ReadSectionText() != 0) return -7;
  const std::string& text = scanner_.SectionText();
  int exponent = 0;
  if (!ParseVcdTimescale(text, exponent, time_factor_)) {
    scanner_.ReportError("failed to parse time scale");
    return -8;
  }
  if (gKxSim) {
    gKxSim->time_precision = exponent;
    // The dump's scopes are in its time scale, so that a later run of the
    // loaded design computes the same precision.
    if (gKxSim->top_module) gKxSim->top_module->SetTimeScale(exponent);
  }
  Echo("$timescale\n", text);
  return 0;
}

int TKxVcdParser::ReadDefinitions() {
  const TDeclaringInto declaring(declared_);
  // The histories of the declarations are filed for lookups at the end,
  // all at once, whatever ends the definitions.
  struct TIndexAtEnd {
    TKxDumpControl* history;
    ~TIndexAtEnd() {
      if (history) history->IndexPending();
    }
  } const index_at_end{history_};
  std::string comment;
  for (;;) {
    int result = 0;
    switch (scanner_.NextToken(false)) {
      case kVcdComment:
        result = ReadSectionInto(comment, "$comment\n", -4);
        break;
      case kVcdDate:
        result = ReadSectionInto(date_, "$date\n", -5);
        break;
      case kVcdVersion:
        result = ReadSectionInto(version_, "$version\n", -6);
        break;
      case kVcdTimescale:
        result = ReadTimescale();
        break;
      case kVcdScope:
        if (ReadScope() != 0) {
          scanner_.ReportError("can't parse");
          scanner_.CountError();
          result = -100;
        }
        break;
      case kVcdVar:
        // Declared before any scope (a flat dump) or between the top
        // scopes: a variable of the top module.
        if (ReadVar(VcdCurrentScope()) != 0) {
          scanner_.ReportError("can't parse");
          scanner_.CountError();
          result = -100;
        }
        break;
      case kVcdEnddefinitions:
        return scanner_.ReadSectionText() == 0 ? 0 : -12;
      case kVcdDumpvars:
      case kVcdDumpall:
      case kVcdDumpon:
      case kVcdDumpoff:
      case kVcdTime:
        return EndDefinitionsWithout();
      case kVcdError:
        return -3;
      case kVcdEnd:
        scanner_.ReportError("unexpected '$end'");
        scanner_.CountError();
        return -2;
      case kVcdEndOfFile:
        scanner_.ReportError("unexpected end of file");
        scanner_.CountError();
        return -11;
      default: {
        const std::string_view word = scanner_.Word();
        scanner_.ReportErrorf("unknown identifier '%.*s'\n", Length(word), word.data());
        scanner_.CountError();
        return -1;
      }
    }
    if (result != 0) return result;
  }
}

// Some producers (Python ones among them) begin the value changes without
// "$enddefinitions": a dump section or a time mark ends the definitions as
// it would have, and the value changes begin with it.
int TKxVcdParser::EndDefinitionsWithout() {
  if (scanner_.Kind() == kVcdTime)
    print_message("VCD Parser (warning): a time mark before $enddefinitions ends the definitions\n");
  else
    print_message("VCD Parser (warning): $%.*s before $enddefinitions ends the definitions\n",
                  Length(scanner_.Word()), scanner_.Word().data());
  scanner_.CountWarning();
  scanner_.PutBackToken();
  return 0;
}

int8_t TKxVcdParser::ReadScopeKind(std::string& kind_text) {
  kind_text.clear();
  std::string_view word;
  bool at_end = false;
  if (!scanner_.NextWord(word, at_end)) return kVcdError;
  struct Kind {
    std::string_view word;
    int8_t kind;
  };
  static constexpr Kind kKinds[] = {
      {"module", kVcdModule}, {"task", kVcdTask}, {"function", kVcdFunction},
      {"begin", kVcdBegin},   {"fork", kVcdFork},
  };
  for (const Kind& kind : kKinds)
    if (word == kind.word) return kind.kind;
  // Scope types of IEEE 1800 and VHDL producers are modules that keep
  // their own kind word.
  static constexpr std::string_view kModuleLike[] = {"interface", "package",  "program",  "class",  "struct",
                                                     "union",     "generate", "clocking", "unknown"};
  for (std::string_view like : kModuleLike) {
    if (word != like) continue;
    kind_text.assign(word);
    return kVcdModule;
  }
  if (word.substr(0, 5) == "vhdl_") {
    kind_text.assign(word);
    return kVcdModule;
  }
  scanner_.ReportErrorf("unknown scope type: '%.*s'\n", Length(word), word.data());
  scanner_.CountError();
  return kVcdError;
}

// One $scope up to its $upscope, with every scope nested in it. Nesting
// is followed with a list of the open scopes rather than by recursion, so
// that a file of any depth cannot exhaust the stack.
int TKxVcdParser::ReadScope() {
  std::vector<TKxModule*> open;
  TKxModule* module = nullptr;
  if (const int result = OpenScope(module); result != 0) return result;
  open.push_back(module);
  while (!open.empty()) {
    // Declarations of the usual shape straight from the buffer; whatever
    // else comes, and the end of a block, go through the tokenizer.
    if (FastDeclarations(open) && open.empty()) break;
    switch (scanner_.NextToken(false)) {
      case kVcdComment:
        if (scanner_.ReadSectionText() != 0) return -4;
        Echo("$comment ", scanner_.SectionText());
        break;
      case kVcdVar:
        if (ReadVar(open.back()) != 0) return -101;
        break;
      case kVcdScope:
        if (const int result = OpenScope(module); result != 0) return result;
        open.push_back(module);
        break;
      case kVcdUpscope:
        VcdCloseScope();
        open.pop_back();
        if (scanner_.ReadSectionText() != 0) return -102;
        break;
      default: {
        const std::string_view word = scanner_.Word();
        scanner_.ReportErrorf("can't parse '%.*s'", Length(word), word.data());
        scanner_.CountError();
        return -100;
      }
    }
  }
  return 0;
}

// The part of a scope after $scope up to its $end: kind, name, and the
// module it becomes, which is the module under construction from then on.
int TKxVcdParser::OpenScope(TKxModule*& module) {
  std::string kind_text;
  const int8_t kind = ReadScopeKind(kind_text);
  if (kind == kVcdError) return -100;
  std::string_view word;
  bool at_end = false;
  if (!scanner_.NextWord(word, at_end) || at_end) {
    static constexpr const char* kKindWords[] = {"module", "task", "function", "begin", "fork"};
    scanner_.ReportErrorf("missing name of the %s scope",
                          kind_text.empty() ? kKindWords[kind - kVcdModule] : kind_text.c_str());
    scanner_.CountError();
    return -101;
  }
  // "$scope module  $end": a scope without a name, a module with an empty
  // name.
  const bool unnamed = word == "$end";
  std::string name(unnamed ? std::string_view() : word);
  if (!unnamed && scanner_.ReadSectionText() != 0) return -102;
  if (!name.empty() && name[0] == '\\') name += ' ';
  static constexpr uint32_t kKindFlags[] = {kScopeModule, kScopeTask, kScopeFunction, kScopeBegin,
                                            kScopeFork};
  module = VcdOpenScope(name.c_str(), kKindFlags[kind - kVcdModule], kind_text);
  return 0;
}

int TKxVcdParser::ReadVar(TKxModule* module) {
  const std::string type(scanner_.Text());
  if (scanner_.ReadSectionText() != 0) return -1000;
  TKxVcdVarDecl decl;
  if (!ParseVarDecl(scanner_.SectionText(), decl)) {
    const std::string& text = scanner_.SectionText();
    scanner_.ReportErrorf("can't parse var '%.*s'\n", Length(text), text.data());
    scanner_.CountError();
    return -2000;
  }
  const TKxVcdVarClass kind = ClassifyVarType(type);
  if (kind == TKxVcdVarClass::kUnknown) {
    scanner_.ReportErrorf("unknown var type: '%.*s'\n", Length(type), type.data());
    scanner_.CountError();
    return -3000;
  }
  return AddDeclaration(module, kind, decl);
}

int TKxVcdParser::AddDeclaration(TKxModule* module, TKxVcdVarClass kind, TKxVcdVarDecl& decl) {
  // Wider than any value the kernel holds: refused before any storage is
  // made for it. Types that take no range (real, event, time, ...) ignore
  // whatever range the file gives them.
  const int64_t span = static_cast<int64_t>(decl.msb) - decl.lsb;
  if (UsesRange(kind) && (span < 0 ? -span : span) + 1 > static_cast<int64_t>(kKxMaxWidth)) {
    scanner_.ReportErrorf("var '%s' is wider than %u bits\n", decl.name.c_str(),
                          static_cast<unsigned>(kKxMaxWidth));
    scanner_.CountError();
    return -2000;
  }
  const bool zero_width = UsesRange(kind) && decl.width <= 0;
  if (zero_width) {
    // A parameterised design's empty signal: kept as one bit holding x,
    // whose empty value ("b" and no digits) is x again.
    print_message("VCD Parser (warning): var '%s' has width %d; it is kept as one bit holding x\n",
                  decl.name.c_str(), static_cast<int>(decl.width));
    scanner_.CountWarning();
    decl.msb = decl.lsb = 0;
  }
  List list = kVariables;
  bool is_string = false;
  TKxVar* variable = Declare(kind, decl, list, is_string);
  if (zero_width) {
    variable->SetString(kVarValueText, "'bx");
    zero_width_.insert(variable);
  }
  const int slot = SlotOf(decl.code);
  TKxDumpBuffer* history = nullptr;
  // A zero-width variable reads an empty value as x, which no other shape
  // of the code would take: it stays apart.
  const Joined joined =
      list == kVariables && !is_string && !zero_width ? JoinCode(slot, variable, history) : Joined::kApart;
  bool unfiled = false;
  if (joined == Joined::kApart && history_) {
    // The single bit that a code declares first keeps a light history of
    // the reader's until the end of the load; everything else is watched as
    // it is declared.
    unfiled = list == kVariables && !is_string && !zero_width &&
              First(slots_[static_cast<std::size_t>(slot)], kVariables) < 0 && LightBit(variable);
    if (unfiled) {
      variable->data->type |= kDataHistory;
      ++unfiled_;
    } else {
      history = history_->WatchPending(variable);
    }
    if (list == kParameters && variable->data && variable->data->IsReal()) VcdMakeReal(variable);
  }
  if (joined != Joined::kValue)
    AddMember(slot, variable, history, list, is_string, joined == Joined::kApart, unfiled);
  VcdAddVariable(module, variable);
  // Declaring a parameter may have used evaluation nodes of the pool.
  VarPool().ReleaseNodes();
  return 0;
}

// A new variable declared by the class of its type word.
TKxVar* TKxVcdParser::Declare(TKxVcdVarClass kind, const TKxVcdVarDecl& decl, List& list, bool& is_string) {
  TKxVar* v = declared_.NewVariable();
  const char* name = decl.name.c_str();
  const bool scalar = decl.msb == decl.lsb;
  const int32_t msb = decl.msb, lsb = decl.lsb;
  switch (kind) {
    case TKxVcdVarClass::kWire:
      scalar ? v->DeclareWire(name) : v->DeclareWire(name, msb, lsb);
      break;
    case TKxVcdVarClass::kReg:
      scalar ? v->DeclareReg(name) : v->DeclareReg(name, msb, lsb);
      break;
    case TKxVcdVarClass::kTri:
      scalar ? v->DeclareTri(name) : v->DeclareTri(name, msb, lsb);
      break;
    case TKxVcdVarClass::kInteger:
    case TKxVcdVarClass::kSizedInt:
      scalar ? v->DeclareWire(name) : v->DeclareWire(name, msb, lsb);
      v->SetValue(kVarSetKind, kVarKindInteger);
      break;
    case TKxVcdVarClass::kEvent:
      v->DeclareEvent(name);
      list = kEvents;
      break;
    case TKxVcdVarClass::kReal:
      v->DeclareReal(name);
      v->SetValue(kVarSetKind, kVarKindReal);
      break;
    case TKxVcdVarClass::kRealtime:
      v->DeclareReal(name);
      v->SetValue(kVarSetKind, kVarKindRealtime);
      break;
    case TKxVcdVarClass::kSupply0:
      v->DeclareSupply0(name);
      break;
    case TKxVcdVarClass::kSupply1:
      v->DeclareSupply1(name);
      break;
    case TKxVcdVarClass::kTime:
      v->DeclareWire(name, 63, 0);
      v->SetValue(kVarSetKind, kVarKindTime);
      break;
    case TKxVcdVarClass::kTriand:
    case TKxVcdVarClass::kWand:
      scalar ? v->DeclareWand(name) : v->DeclareWand(name, msb, lsb);
      break;
    case TKxVcdVarClass::kTrior:
    case TKxVcdVarClass::kWor:
      scalar ? v->DeclareWor(name) : v->DeclareWor(name, msb, lsb);
      break;
    case TKxVcdVarClass::kTrireg:
    case TKxVcdVarClass::kTri0:
    case TKxVcdVarClass::kTri1:
      scalar ? v->DeclareTri(name) : v->DeclareTri(name, msb, lsb);
      v->SetValue(kVarSetKind, kind == TKxVcdVarClass::kTrireg ? kVarKindTrireg
                               : kind == TKxVcdVarClass::kTri0 ? kVarKindTri0
                                                               : kVarKindTri1);
      break;
    case TKxVcdVarClass::kParameter:
      VcdDeclareParameter(v, name, !scalar, msb, lsb);
      list = kParameters;
      // A VCD file never says a parameter's type; a real value turns it
      // into a real parameter later.
      print_message("VCD Parser (warning): untyped parameter found: %s\n", name);
      scanner_.CountWarning();
      break;
    case TKxVcdVarClass::kRealParameter:
      VcdDeclareParameter(v, name, false, 0, 0);
      v->SetValue(kVarSetClass, kDataDouble);
      list = kParameters;
      break;
    case TKxVcdVarClass::kString:
      v->DeclareReg(name);
      is_string = true;
      break;
    case TKxVcdVarClass::kUnknown:
      break;
  }
  return v;
}

int TKxVcdParser::SlotOf(std::string_view code) {
  const int slot = codes_.Insert(code);
  // Slots count up from 0: a new one is the next.
  if (slot == static_cast<int>(slots_.size())) {
    slots_.push_back(Slot{});
    // (Once the changes began the chains' ends are no longer kept.)
    if (slot_last_.size() + 1 == slots_.size()) slot_last_.push_back(-1);
  }
  return slot;
}


// The variables of one code are one signal. A variable whose storage is
// made like an earlier one's shows that value; one that differs only in
// kind (a reg and the wires of its ports) keeps its value but joins the
// earlier one's history. Other shapes keep everything apart.
void TKxVcdParser::ShareName(TKxVar& variable, const TKxVar& earlier) {
  if (((variable.flags | earlier.flags) & kVarOwnsName) || !variable.name || !earlier.name ||
      std::strcmp(variable.name, earlier.name) != 0)
    return;
  declared_.GiveBackName(variable.name);
  variable.name = earlier.name;
}

TKxVcdParser::Joined TKxVcdParser::JoinCode(int slot, TKxVar* variable, TKxDumpBuffer*& history) {
  TKxData* data = variable->data;
  if (!Plain(data) || (variable->flags & kVarCompound)) return Joined::kApart;
  Member* alike = nullptr;  // an earlier value of the same width, for its history
  for (int32_t m = First(slots_[static_cast<std::size_t>(slot)], kVariables); m >= 0;) {
    Member& member = members_[static_cast<std::size_t>(m)];
    m = Next(m, kVariables);
    TKxVar* earlier = VariableOf(member);
    TKxData* shown = earlier->data;
    if (member.IsString() || !Plain(shown) || (earlier->flags & kVarCompound) ||
        shown->Width() != data->Width() || zero_width_.count(earlier))
      continue;
    // The watch marker and the other status bits say nothing of the shape.
    if (((shown->type ^ data->type) & ~(kDataStatusMask | kDataHistory | kDataAttached)) == 0) {
      variable->ShareStorage(*earlier);
      // Netlists declare a net in every scope its ports pass it through:
      // the value made for this one goes back to the blocks, and so does
      // its name where the port is named as the net (the reader's names
      // live as long as both variables).
      declared_.GiveBackValue(data);
      ShareName(*variable, *earlier);
      return Joined::kValue;
    }
    if (!alike && history_ && (member.History() || member.Unfiled())) alike = &member;
  }
  if (!alike) return Joined::kApart;
  if (alike->Unfiled()) {
    // Two values in one history: it is a history object from the start.
    alike->SetUnfiled(false);
    --unfiled_;
    alike->SetHistory(history_->WatchPending(VariableOf(*alike)));
  }
  history = history_->WatchPendingWith(variable, alike->History());
  return Joined::kHistory;
}

// A member keeps three flags in the low bits of its history's address.
static_assert(alignof(TKxDumpBuffer) >= 8);

void TKxVcdParser::AddMember(int slot, TKxVar* variable, TKxDumpBuffer* history, List list, bool is_string,
                             bool records, bool unfiled) {
  const int32_t index = static_cast<int32_t>(members_.size());
  // The variable was declared last.
  const std::size_t place = declared_.VariableCount() - 1;
  if (place >= Member::kMaxVariables) throw std::bad_alloc();
  members_.push_back(Member(static_cast<uint32_t>(place), history, list, is_string, records, unfiled));
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  int32_t last = s.first;
  if (static_cast<std::size_t>(slot) < slot_last_.size()) {
    last = slot_last_[static_cast<std::size_t>(slot)];
    slot_last_[static_cast<std::size_t>(slot)] = index;
  } else {
    // Declared after the changes began: the chain is walked to its end.
    while (last >= 0 && members_[static_cast<std::size_t>(last)].next >= 0)
      last = members_[static_cast<std::size_t>(last)].next;
  }
  if (last >= 0)
    members_[static_cast<std::size_t>(last)].next = index;
  else
    s.first = index;
  if (list == kEvents) events_.push_back(variable);
}

}  // namespace Kelvox
