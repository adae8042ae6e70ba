// A small design dumped by the Verilog simulators: several module levels, a
// generate loop of sixteen lanes, vectors from 1 to 128 bits with x and z,
// an integer, a real, an event and a parameter. At the end the testbench
// prints the final value of each signal as "name=value", one per line.
`timescale 1ns/1ps

// Clock cycles of stimulus; the benchmarks ask for more to make big dumps.
`ifndef KX_CYCLES
`define KX_CYCLES 40
`endif

module lane #(parameter ID = 0) (input clk, input [7:0] din, output reg [7:0] q, output reg flag);
  always @(posedge clk) begin
    q <= din ^ ID[7:0];
    flag <= ^din;
  end
endmodule

module alu (input [15:0] a, input [15:0] b, output [16:0] sum, output carry);
  assign sum = a + b;
  assign carry = sum[16];
endmodule

module core (input clk, input rst, input [7:0] din);
  reg [3:0] nib;
  reg [31:0] acc;
  reg [63:0] wide;
  reg [99:0] odd;
  reg [127:0] key;
  wire [16:0] sum;
  wire carry;
  alu u_alu(.a(acc[15:0]), .b({din, din}), .sum(sum), .carry(carry));
  always @(posedge clk) begin
    if (rst) begin
      nib <= 4'b0;
      acc <= 32'h0;
      wide <= 64'hFEDC_BA98_7654_3210;
      odd <= {100{1'b1}};
      key <= 128'h0123_4567_89AB_CDEF_0011_2233_4455_6677;
    end else begin
      nib <= nib + 4'd1;
      acc <= acc * 3 + {24'b0, din};
      wide <= {wide[62:0], wide[63]};
      odd <= odd ^ {odd[98:0], 1'b0};
      key <= {key[126:0], key[127] ^ key[5]};
    end
  end
endmodule

module top;
  parameter DEPTH = 12;
  reg clk = 1'b0;
  reg rst = 1'b1;
  reg oe = 1'b0;
  reg never;             // stays x
  reg [7:0] data = 8'h00;
  wire [7:0] bus;
  reg [15:0] mixed;
  integer count = 0;
  real level = 0.0;
  event done;
  wire [7:0] q0, q15;
  assign bus = oe ? data : 8'bz;

  core u_core(.clk(clk), .rst(rst), .din(data));

  genvar i;
  generate
    for (i = 0; i < 16; i = i + 1) begin : lanes
      wire [7:0] q;
      wire flag;
      lane #(.ID(i)) u(.clk(clk), .din(data + i[7:0]), .q(q), .flag(flag));
    end
  endgenerate
  assign q0 = lanes[0].q;
  assign q15 = lanes[15].q;

  // The clock stops before the long wait at the end, so that the dump ends
  // with one change past 2^32 time steps without millions of clock edges.
  reg running = 1'b1;
  always begin
    #5 clk = ~clk;
    if (!running) wait (running);
  end

  initial begin
    $dumpfile(`DUMPFILE);
    $dumpvars(0, top);
    mixed = 16'b01xz_zx10_1100_xxxx;
    #12 rst = 1'b0;
    repeat (`KX_CYCLES) begin
      @(negedge clk);
      data = data * 8'd5 + 8'd3;
      count = count + 1;
      level = level + 0.375;
      oe = count[2];
      if (count == 20) mixed = 16'bz1x0_0000_1111_zzzz;
      if (count == 30) -> done;
    end
    @(negedge clk);
    running = 1'b0;
    #(64'd5_000_000) mixed = 16'b1111_0000_zzzz_xxxx;
    #1;
    $display("top.clk=%b", clk);
    $display("top.rst=%b", rst);
    $display("top.oe=%b", oe);
    $display("top.never=%b", never);
    $display("top.data=%b", data);
    $display("top.bus=%b", bus);
    $display("top.mixed=%b", mixed);
    $display("top.count=%b", count);
    $display("top.level=%f", level);
    $display("top.DEPTH=%b", DEPTH);
    $display("top.q0=%b", q0);
    $display("top.q15=%b", q15);
    $display("top.u_core.nib=%b", u_core.nib);
    $display("top.u_core.acc=%b", u_core.acc);
    $display("top.u_core.wide=%b", u_core.wide);
    $display("top.u_core.odd=%b", u_core.odd);
    $display("top.u_core.key=%b", u_core.key);
    $display("top.u_core.u_alu.sum=%b", u_core.u_alu.sum);
    $display("top.u_core.u_alu.carry=%b", u_core.u_alu.carry);
    $display("top.lanes[0].q=%b", lanes[0].q);
    $display("top.lanes[7].q=%b", lanes[7].q);
    $display("top.lanes[10].flag=%b", lanes[10].flag);
    $display("top.lanes[15].u.q=%b", lanes[15].u.q);
    $display("top.running=%b", running);
    $finish;
  end
endmodule
