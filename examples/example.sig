Kelvox Waveform Viewer
This file is program generated. Do not edit.
Saved by the Kelvox viewer; the data begins after the empty line.

Kelvox.top.clk 18
Kelvox.top.rst_n 18
Kelvox.top.enable 18
Kelvox.top.core.state 18
Kelvox.top.core.data 18
Kelvox.top.core.addr 18
Kelvox.top.core.bus 18
Kelvox.top.core.ready 18
Kelvox.top.core.alu.a 18
Kelvox.top.core.alu.b 18
Kelvox.top.core.alu.sum 18
Kelvox.top.core.alu.carry 18
Kelvox.top.io.tx 18
