// A chain of five cells with plain names, the copy of
// dcalc_escaped_names.v that its parasitics are compared with:
// in -> u1 (INV) -> n1 -> u2 (BUF) -> n2 -> u3 (INV) -> n3 -> u4 (BUF) -> n4
// -> u5 (BUF) -> q[0]
module top (in, q);
  input in;
  output [0:0] q;
  wire n1, n2, n3, n4;
  INV u1 (.A(in), .Y(n1));
  BUF u2 (.A(n1), .X(n2));
  INV u3 (.A(n2), .Y(n3));
  BUF u4 (.A(n3), .X(n4));
  BUF u5 (.A(n4), .X(q[0]));
endmodule
