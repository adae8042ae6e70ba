// Every code the kernel reports through kx_exception, by source area.
// Top byte: 0x42 warning, 0x82 error, 0xA2 fatal error. Bits 23..12 name the
// area, bits 11..0 the item.
#pragma once

#include <cstdint>

namespace Kelvox {

// 0x001 variable assignment and delayed assignment
inline constexpr uint32_t kWarnAssignReadOnlyNet = 0x4200101F;       // assigning to a read-only net, %s
inline constexpr uint32_t kErrDelayedAssignInNonThread = 0x82001012;  // delayed/event trigger blocking assignment in nonthread
inline constexpr uint32_t kFatalBlockingDelay = 0xA2001012;          // internal error: blocking delay kx_delay()
inline constexpr uint32_t kFatalBlockEvent = 0xA2001013;             // internal error: block event kx_at() / unknown delay_event specifier
inline constexpr uint32_t kFatalWiredAssign = 0xA2001015;            // failed to assigne value to wired-logic net

// 0x002 bit and part selects
inline constexpr uint32_t kWarnSelectOutOfRange = 0x42002033;    // bit select out of range / part select out of range
inline constexpr uint32_t kWarnPartSelectOutOfRange = 0x42002034;
inline constexpr uint32_t kWarnPartSelectEndianness = 0x42002035;
inline constexpr uint32_t kWarnPartSelectEndianness2 = 0x42002036;
inline constexpr uint32_t kErrBitSelectNonVector = 0x82002011;
inline constexpr uint32_t kErrPartSelectIntermediate = 0x82002030;
inline constexpr uint32_t kErrPartSelectNonVector = 0x82002032;

// 0x004 data values, string lists, wired-logic data
inline constexpr uint32_t kErrStringListIndex = 0x82004000;     // string list index out of range
inline constexpr uint32_t kErrArrayDimensionTooLarge = 0x82004020;  // array dimension is too large (>%d)
inline constexpr uint32_t kErrUnknownDataType = 0x820040C1;
inline constexpr uint32_t kFatalStringToNumber = 0xA2004040;    // fault in string-to-number conversion
inline constexpr uint32_t kFatalArrayData = 0xA2004080;         // fault in arra data structure
inline constexpr uint32_t kFatalIllegalCall = 0xA20040B0;
inline constexpr uint32_t kFatalWiredData1 = 0xA20040F0;        // fault in wired-logic data structure
inline constexpr uint32_t kFatalWiredData2 = 0xA2004100;
inline constexpr uint32_t kFatalWiredData3 = 0xA2004110;

// 0x005 value history
inline constexpr uint32_t kFatalDumpData1 = 0xA2005010;  // fault in dump data structure
inline constexpr uint32_t kFatalDumpData2 = 0xA2005020;

// 0x006 expression evaluation
inline constexpr uint32_t kErrArrayIndexing1 = 0x82006000;  // fault in array indexing
inline constexpr uint32_t kErrArrayIndexing2 = 0x82006010;
inline constexpr uint32_t kErrEdgeInExpression = 0x82006030;
inline constexpr uint32_t kErrFcallInNonContinuous = 0x82006060;
inline constexpr uint32_t kFatalProgrammingFault = 0xA2006020;
inline constexpr uint32_t kFatalEvalAllocation = 0xA2006070;  // failed to allocate memory

// 0x008 bit indexing and number text
inline constexpr uint32_t kWarnNonDecimalCharacter = 0x42008010;  // non decimal character in %s
inline constexpr uint32_t kFatalBitIndexing1 = 0xA2008000;        // fault in bit indexing
inline constexpr uint32_t kFatalBitIndexing2 = 0xA2008001;

// 0x009 module-side kernel calls
inline constexpr uint32_t kWarnDelayInNonThread = 0x42009080;
inline constexpr uint32_t kWarnRepeatAtInNonThread = 0x42009098;
inline constexpr uint32_t kWarnRepeatAtCount = 0x42009099;
inline constexpr uint32_t kWarnRepeatAtCountRange = 0x4200909A;
inline constexpr uint32_t kWarnCantFindVariable = 0x42009100;  // can't find variable: %s
inline constexpr uint32_t kErrIdCallPlacement = 0x820090B0;    // KELVOX_ID called must be called at begining of constructor
inline constexpr uint32_t kFatalDelayUnknown = 0xA2009081;     // argument to kx_delay() is unknown
inline constexpr uint32_t kFatalHierModNotFound = 0xA20090A0;  // kx_hier_mod: can't find %s

// 0x00B processes, edges, wired and global nets
inline constexpr uint32_t kWarnEdgeNotScalar = 0x4200B000;
inline constexpr uint32_t kErrWriteClosedChannel = 0x8200B040;
inline constexpr uint32_t kFatalCreateProcess1 = 0xA200B001;  // can't create a process
inline constexpr uint32_t kFatalCreateProcess2 = 0xA200B011;
inline constexpr uint32_t kFatalCreateProcess3 = 0xA200B012;
inline constexpr uint32_t kFatalBadLinkType = 0xA200B010;     // bad var type to Link()
inline constexpr uint32_t kFatalProcessData = 0xA200B020;     // fault in dynamic process data structure / process type handling
inline constexpr uint32_t kFatalProcessData2 = 0xA200B02F;
inline constexpr uint32_t kFatalUnknownWiredType = 0xA200B080;
inline constexpr uint32_t kFatalGlobalNet1 = 0xA200B090;      // inconsistent global net data structure
inline constexpr uint32_t kFatalGlobalNet2 = 0xA200B091;
inline constexpr uint32_t kFatalGlobalNet3 = 0xA200B092;

// 0x00D module tree
inline constexpr uint32_t kFatalModuleTree1 = 0xA200D000;  // inconsistent module tree
inline constexpr uint32_t kFatalModuleTree2 = 0xA200D010;
inline constexpr uint32_t kFatalModuleTree3 = 0xA200D020;

// 0x00E kernel facade and the reporting function itself
inline constexpr uint32_t kInvalidExceptionCode = 0x4200E020;  // invalid argument to kx_exception(), %Xh
inline constexpr uint32_t kFatalCantAllocate = 0xA200E000;     // can't allocate memory

// 0x010 formatted output
inline constexpr uint32_t kWarnFormatTerminated = 0x42010000;  // format string abnormally terminated: %s
inline constexpr uint32_t kWarnFormatLongSpecifier = 0x42010001;
inline constexpr uint32_t kWarnFormatTerminated2 = 0x42010002;
inline constexpr uint32_t kWarnFormatArguments = 0x42010003;
inline constexpr uint32_t kWarnFormatUnknown = 0x42010004;

// 0x011 VCD writer
inline constexpr uint32_t kWarnDumpvarsNotCalled = 0x42011050;
inline constexpr uint32_t kFatalVcdData1 = 0xA2011000;  // fault in VCD data structure
inline constexpr uint32_t kFatalVcdData2 = 0xA2011040;
inline constexpr uint32_t kFatalDumpVariable = 0xA2011041;  // dump variable corrupted

// 0x012 variables, ports, parameters and arrays
inline constexpr uint32_t kWarnArrayIndexRange = 0x42012041;
inline constexpr uint32_t kWarnPortNarrow = 0x42012081;  // port reference bit size smaller than the port
inline constexpr uint32_t kWarnInputMsbBound = 0x420120C0;
inline constexpr uint32_t kWarnInputLsbBound = 0x420120C1;
inline constexpr uint32_t kErrLvalueExpected = 0x82012031;
inline constexpr uint32_t kErrLinkNonPrimary = 0x8201203E;
inline constexpr uint32_t kErrEventTypeRequired = 0x820120B0;
inline constexpr uint32_t kFatalVariableData = 0xA2012000;     // variable2: inconsistent data structure
inline constexpr uint32_t kFatalVariableProperty = 0xA2012020;
inline constexpr uint32_t kFatalLogicExpected1 = 0xA2012030;
inline constexpr uint32_t kFatalLogicExpected2 = 0xA2012040;
inline constexpr uint32_t kFatalInconsistentData = 0xA2012050;
inline constexpr uint32_t kFatalConnectNets = 0xA2012080;
inline constexpr uint32_t kFatalParameterOutsideModule = 0xA2012090;

}  // namespace Kelvox
