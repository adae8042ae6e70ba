// TKxVar: everything that has a value in a design (nets, variables,
// parameters, literals, expression nodes). It holds a name, a kind, a
// declared index range, flags and a pointer to its value storage, and
// answers text and number queries by selector codes.
//
// Declaring a variable: construct it with TKxVar() and apply one declaring
// operation, for example
//   auto* v = new TKxVar;  v->DeclareReg("count", 7, 0);    // reg [7:0]
//   auto* w = new TKxVar;  w->DeclareWire("clk");           // scalar wire
// then set the kind code when it differs from the declaration's
// (SetValue(kVarSetKind, kVarKindInteger)).
//
// Writing values: SetString(kVarValueText, "'b10x") (a literal read at the
// variable's width), SetPlanesFromWords(a, b) (already parsed words), or
// operator=(double) for reals.
//
// Reading values: GetString(kVarValueText, format) with a format word made
// of the kFmt constants below, GetValue(kVarBitValue, index), GetReal().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Kelvox {

class TKxData;
class TKxSimData;
class TKxModule;

// ---- Flags word -----------------------------------------------------------
inline constexpr uint32_t kVarOwnsData = 0x80000000;
inline constexpr uint32_t kVarOwnsName = 0x40000000;
inline constexpr uint32_t kVarPooled = 0x20000000;      // from the object pool
inline constexpr uint32_t kVarRegistered = 0x10000000;  // in a module's variable set / made for the occasion
inline constexpr uint32_t kVarSigned = 0x08000000;
inline constexpr uint32_t kVarRanged = 0x04000000;
inline constexpr uint32_t kVarPortRef = 0x02000000;
inline constexpr uint32_t kVarCompound = 0x01000000;
inline constexpr uint32_t kVarComponent = 0x00800000;
inline constexpr uint32_t kVarDirectionMask = 0x00300000;
inline constexpr uint32_t kVarInput = 0x00100000;
inline constexpr uint32_t kVarOutput = 0x00200000;
inline constexpr uint32_t kVarInout = 0x00300000;
inline constexpr uint32_t kVarAscending = 0x00080000;  // declared msb < lsb
inline constexpr uint32_t kVarNode = 0x00010000;       // expression node
inline constexpr uint32_t kVarKindMask = 0x00007E00;
inline constexpr uint32_t kVarOperatorMask = 0x000001FF;
inline constexpr uint32_t kVarNegate = 0x00000020;       // literal: negation pending
inline constexpr uint32_t kVarEdgeRising = 0x00000040;   // reference: wait for a rising edge
inline constexpr uint32_t kVarEdgeFalling = 0x00000080;  // reference: wait for a falling edge
inline constexpr uint32_t kVarEdgeMask = 0x000000C0;
inline constexpr uint32_t kVarDumped = 0x00000001;  // the VCD writer dumps it
inline constexpr uint32_t kVarDumpChanged = 0x00000002;

// Kind codes (flags bits 9-14).
inline constexpr uint32_t kVarKindWire = 0x0000;
inline constexpr uint32_t kVarKindWand = 0x0200;
inline constexpr uint32_t kVarKindWor = 0x0400;
inline constexpr uint32_t kVarKindTri = 0x0600;
inline constexpr uint32_t kVarKindTri0 = 0x0800;
inline constexpr uint32_t kVarKindTri1 = 0x0A00;
inline constexpr uint32_t kVarKindTrireg = 0x0C00;
inline constexpr uint32_t kVarKindSupply0 = 0x0E00;
inline constexpr uint32_t kVarKindSupply1 = 0x1000;
inline constexpr uint32_t kVarKindReg = 0x1200;
inline constexpr uint32_t kVarKindEvent = 0x1400;
inline constexpr uint32_t kVarKindInteger = 0x1600;
inline constexpr uint32_t kVarKindTime = 0x1800;
inline constexpr uint32_t kVarKindReal = 0x1A00;
inline constexpr uint32_t kVarKindRealtime = 0x1C00;
inline constexpr uint32_t kVarKindSizedLiteral = 0x2000;
inline constexpr uint32_t kVarKindUnsizedLiteral = 0x2200;
inline constexpr uint32_t kVarKindStringLiteral = 0x2800;
inline constexpr uint32_t kVarKindRealLiteral = 0x2A00;
inline constexpr uint32_t kVarKindParameter = 0x4000;

// The nets and the reg that TKxVar::DeclareNet makes, and their named forms.
enum class TKxNetKind : uint8_t { kWire, kWand, kWor, kTri, kReg };

// ---- Selectors ------------------------------------------------------------
// GetString
inline constexpr uint32_t kVarValueText = 32;
inline constexpr uint32_t kVarName = 128;
inline constexpr uint32_t kVarModulePath = 129;
inline constexpr uint32_t kVarFullName = 130;
inline constexpr uint32_t kVarKindName = 0x7E00;
inline constexpr uint32_t kVarStorageKindName = 0x7F0000;
inline constexpr uint32_t kVarDirectionName = 0xF00000;
inline constexpr uint32_t kVarClassName = 0xF0000000;
// GetValue
inline constexpr uint32_t kVarDimensions = 15;
inline constexpr uint32_t kVarBitValue = 272;
inline constexpr uint32_t kVarBitWithStrength = 288;
inline constexpr uint32_t kVarWidth = 513;
inline constexpr uint32_t kVarMsb = 514;
inline constexpr uint32_t kVarLsb = 516;
inline constexpr uint32_t kVarClassWord = 0x10000000;
// SetValue (also kVarWidth)
inline constexpr uint32_t kVarSetDrive = 15;
inline constexpr uint32_t kVarSetKind = 0x7E00;
inline constexpr uint32_t kVarSetClass = 0xF0000000;

// ---- Format word of GetString(kVarValueText, format) ----------------------
inline constexpr uint32_t kFmtRadixMask = 0x7;
inline constexpr uint32_t kFmtChars = 1;
inline constexpr uint32_t kFmtBinary = 2;
inline constexpr uint32_t kFmtOctal = 3;
inline constexpr uint32_t kFmtDecimal = 4;
inline constexpr uint32_t kFmtHex = 5;
inline constexpr uint32_t kFmtLastChar = 6;
inline constexpr uint32_t kFmtPresentationMask = 0xF0;
inline constexpr uint32_t kFmtDigitsOnly = 0x80;
inline constexpr uint32_t kFmtBasePrefix = 0x90;
inline constexpr uint32_t kFmtSizeAndBase = 0xA0;
inline constexpr uint32_t kFmtDigitsOnly2 = 0xB0;
inline constexpr uint32_t kFmtGroup = 0x100;
inline constexpr uint32_t kFmtSuppressZeros = 0x200;
inline constexpr uint32_t kFmtPrecisionShift = 16;
inline constexpr uint32_t kFmtWithPrecision = 0x100000;
constexpr uint32_t FmtPrecision(unsigned digits) {
  return kFmtWithPrecision | ((digits & 0xF) << kFmtPrecisionShift);
}

// The shared text buffer of GetString holds at least this many characters.
inline constexpr std::size_t kVarTextCapacity = 262144;
// Grouping is skipped when the grouped text would be longer than this.
inline constexpr std::size_t kVarGroupLimit = 204800;

class TKxVar {
 public:
  // No name, no storage, width 1. Declaring operations give it a shape.
  TKxVar();
  // Integer literal: 32 bits holding |value|, negation pending when value
  // is negative; signed, unsized.
  explicit TKxVar(int value);
  // Literal constant from text ("8'hff", "'bx", "12", "2.5", "abc").
  explicit TKxVar(const char* literal);
  // link: an alias sharing other's storage. Otherwise a fresh variable
  // holding a copy of other's value.
  TKxVar(TKxVar& other, bool link);
  // Named variable by kind code: wire (z), event, integer, time, real,
  // realtime, anything else a reg (x).
  TKxVar(const char* name, unsigned kindFlags);
  // Not virtual: nothing derives from a variable, and a dump of millions of
  // them would pay a table pointer in each.
  ~TKxVar();
  // A default variable that no module learns about (pool objects, copies
  // that outlive the pools).
  static TKxVar* NewDetached();
  // A detached variable holding a copy of other's value (the shape rules
  // of TKxVar(other, false)).
  static TKxVar* NewCopyOf(TKxVar& other);
  TKxVar(const TKxVar&) = delete;
  TKxVar& operator=(const TKxVar&) = delete;

  // Real assignment into single, double or extended storage (rounded to
  // the storage's precision); logic storage is left unchanged.
  TKxVar& operator=(double value);

  // ---- Declaring operations -----------------------------------------------
  // Each gives the variable new owned storage (attached-process storage)
  // and copies the name (null: no name). Ranged forms take the declared
  // msb and lsb; the TKxVar forms read them as 32-bit integers and warn
  // (bound set to 0) when a value is not one.
  TKxVar& DeclareNet(const char* name, TKxNetKind kind);
  TKxVar& DeclareNet(const char* name, TKxNetKind kind, int32_t msb, int32_t lsb);
  TKxVar& DeclareNet(const char* name, TKxNetKind kind, TKxVar& msb, TKxVar& lsb);
  // DeclareNet of the kind each names.
  TKxVar& DeclareWire(const char* name) { return DeclareNet(name, TKxNetKind::kWire); }
  TKxVar& DeclareWire(const char* name, int32_t msb, int32_t lsb) {
    return DeclareNet(name, TKxNetKind::kWire, msb, lsb);
  }
  TKxVar& DeclareWire(const char* name, TKxVar& msb, TKxVar& lsb) {
    return DeclareNet(name, TKxNetKind::kWire, msb, lsb);
  }
  TKxVar& DeclareWand(const char* name) { return DeclareNet(name, TKxNetKind::kWand); }
  TKxVar& DeclareWand(const char* name, int32_t msb, int32_t lsb) {
    return DeclareNet(name, TKxNetKind::kWand, msb, lsb);
  }
  TKxVar& DeclareWand(const char* name, TKxVar& msb, TKxVar& lsb) {
    return DeclareNet(name, TKxNetKind::kWand, msb, lsb);
  }
  TKxVar& DeclareWor(const char* name) { return DeclareNet(name, TKxNetKind::kWor); }
  TKxVar& DeclareWor(const char* name, int32_t msb, int32_t lsb) {
    return DeclareNet(name, TKxNetKind::kWor, msb, lsb);
  }
  TKxVar& DeclareWor(const char* name, TKxVar& msb, TKxVar& lsb) {
    return DeclareNet(name, TKxNetKind::kWor, msb, lsb);
  }
  TKxVar& DeclareTri(const char* name) { return DeclareNet(name, TKxNetKind::kTri); }
  TKxVar& DeclareTri(const char* name, int32_t msb, int32_t lsb) {
    return DeclareNet(name, TKxNetKind::kTri, msb, lsb);
  }
  TKxVar& DeclareTri(const char* name, TKxVar& msb, TKxVar& lsb) {
    return DeclareNet(name, TKxNetKind::kTri, msb, lsb);
  }
  TKxVar& DeclareReg(const char* name) { return DeclareNet(name, TKxNetKind::kReg); }
  TKxVar& DeclareReg(const char* name, int32_t msb, int32_t lsb) {
    return DeclareNet(name, TKxNetKind::kReg, msb, lsb);
  }
  TKxVar& DeclareReg(const char* name, TKxVar& msb, TKxVar& lsb) {
    return DeclareNet(name, TKxNetKind::kReg, msb, lsb);
  }
  TKxVar& DeclareInteger(const char* name);
  TKxVar& DeclareTime(const char* name);
  TKxVar& DeclareReal(const char* name);
  TKxVar& DeclareSupply0(const char* name);
  TKxVar& DeclareSupply1(const char* name);
  TKxVar& DeclareEvent(const char* name);

  // ---- Index mapping ----------------------------------------------------------
  // Bit position of declared index i; a negative position reports
  // 0xA2008000 / 0xA2008001 and gives 0.
  uint32_t BitPosition(int32_t index) const;
  // Declared msb: lsb + width - 1, or lsb - width + 1 for an ascending range.
  int32_t Msb() const;
  // Bit position of the declared lsb within the storage (0 for ordinary
  // variables; port slices start higher).
  uint32_t LsbPosition() const;
  uint32_t Kind() const { return flags & kVarKindMask; }
  bool IsSigned() const { return (flags & kVarSigned) != 0; }

  // ---- Queries ----------------------------------------------------------------
  // Text by selector, in a shared buffer valid until the next text query.
  const char* GetString(uint32_t what, uint32_t format = 0);
  // The same as if the storage were `data` (same class and width).
  const char* GetStringWith(TKxData* data, uint32_t what, uint32_t format = 0);
  // Number by selector (msb and lsb as two's complement words).
  uint32_t GetValue(uint32_t what, int32_t argument = 0);
  double GetReal();
  // code 0: the next variable of the owning module's list; otherwise null.
  TKxVar* NextVariable(int code) const { return code == 0 ? next : nullptr; }

  // ---- Setters ----------------------------------------------------------------
  void SetValue(uint32_t what, uint32_t value);
  // kVarValueText: the literal read at the variable's width into planes A
  // and B (no process woken, no history). kVarName: the name.
  void SetString(uint32_t what, const char* text);
  void SetString(uint32_t what, std::string_view text);
  // Planes A and B of logic storage from word arrays of the storage's word
  // count (b null: B := 0); no allocation.
  void SetPlanesFromWords(const uint32_t* a, const uint32_t* b);
  // Event variables: wakes the attached processes, sets the value to 1,
  // tells the VCD writer and the history. Other variables: 0x820120B0.
  void Trigger();

  // Gives up the variable's own storage and shows owner's instead, which
  // it then shares without owning it: variables that stand for one signal
  // (a dump's variables of one identifier code) keep one value.
  void ShareStorage(TKxVar& owner);

  // Replaces the name with a copy (null: no name); owned.
  void SetName(const char* text);
  void SetName(std::string_view text);

  // ---- Fields ---------------------------------------------------------------
  char* name = nullptr;    // own name (last path component), may be null
  TKxVar* next = nullptr;  // next variable of the module; node: right operand
  uint32_t flags = 0;
  uint32_t width = 1;
  int32_t offset = 0;           // -lsb descending, +lsb ascending
  int32_t lsb = 0;              // declared index of the least significant bit
  TKxData* data = nullptr;      // value storage; owned with kVarOwnsData
  // An expression node (kVarNode) is made detached and never joins a
  // module, and a module's variable is never a node: the two share a word.
  union {
    TKxVar* left = nullptr;  // expression node: left operand
    TKxModule* holder;       // module whose variable list holds it (kept by the module)
  };

 private:
  struct TDetached {};
  explicit TKxVar(TDetached) {}
  void Register(bool defaultConstructor);
  void DropStorage();
  TKxVar& Declare(const char* name, uint32_t flagBits, uint32_t typeWord, uint32_t width);
  TKxVar& DeclareRanged(const char* name, uint32_t flagBits, uint32_t typeWord, int32_t msb, int32_t lsb);
  TKxVar& DeclareRanged(const char* name, uint32_t flagBits, uint32_t typeWord, TKxVar& msb, TKxVar& lsb);
  void SetLiteralText(std::string_view text);
  void CopyValueFrom(TKxVar& other);
  const char* Text(uint32_t what, uint32_t format);
};

// Hooks that the simulator fills in once the value history and the VCD
// writer exist; each may stay null.
struct TKxVarHooks {
  // The history records the variable's present value.
  void (*record)(TKxVar* variable) = nullptr;
  // Texts 129 and 130: writes the path of the module holding the variable
  // into out (capacity bytes) and answers true, or false when no module
  // holds it.
  bool (*module_path)(const TKxVar* variable, char* out, std::size_t capacity) = nullptr;
  // The module-constructor process's module that is running, if any.
  TKxModule* (*constructing_module)() = nullptr;
  // Storage and names for the declaring operations, made elsewhere in
  // blocks (the VCD reader's, while it declares a dump's variables): the
  // variable then shows storage and a name it does not own. Null, or a
  // null answer, gives the variable its own.
  TKxSimData* (*declared_value)(uint32_t type_word, uint32_t width) = nullptr;
  char* (*declared_name)(const char* text) = nullptr;
};
extern TKxVarHooks gKxVarHooks;

}  // namespace Kelvox
