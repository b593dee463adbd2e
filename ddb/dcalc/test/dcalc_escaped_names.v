// The chain of dcalc_plain_names.v with the escaped names netlists of
// synthesis tools hold: a hierarchy divider, bus brackets, dots, a pin
// delimiter and '$' inside instance and net names.
module top (in, q);
  input in;
  output [0:0] q;
  wire \n/1 ;
  wire \ctrl.state.out[0] ;
  wire \n.3 ;
  wire \n:4 ;
  INV \u1/x  (.A(in), .Y(\n/1 ));
  BUF \u2[3]  (.A(\n/1 ), .X(\ctrl.state.out[0] ));
  INV \u3.x  (.A(\ctrl.state.out[0] ), .Y(\n.3 ));
  BUF \u4:y  (.A(\n.3 ), .X(\n:4 ));
  BUF \ctrl.state.out[0]$_DFF_P_  (.A(\n:4 ), .X(q[0]));
endmodule
