// The flip-flop GDFF reached through gates of their own transitions:
// clk -> u0 (CKB) -> ck -> u1 (GDFF, captured at the rise of ck) -> q,
// d -> u2 (DLY) -> dd -> u1's D.
module top (clk, d, q);
  input clk;
  input d;
  output q;
  wire ck, dd;
  CKB u0 (.A(clk), .Y(ck));
  DLY u2 (.A(d), .Y(dd));
  GDFF u1 (.D(dd), .CK(ck), .Q(q));
endmodule
