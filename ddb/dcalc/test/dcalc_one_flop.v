// d -> u1 (DFF, captured at the rise of clk) -> q
module top (clk, d, q);
  input clk;
  input d;
  output q;
  DFF u1 (.D(d), .CK(clk), .Q(q));
endmodule
