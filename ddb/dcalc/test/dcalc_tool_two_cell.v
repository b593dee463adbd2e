// in -> u1 (INV) -> n1 -> u2 (BUF) -> out
module top (in, out);
  input in;
  output out;
  wire n1;
  INV u1 (.A(in), .Y(n1));
  BUF u2 (.A(n1), .X(out));
endmodule
