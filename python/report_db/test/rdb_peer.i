// A second, small module of the same binding runtime, for the test that
// report_db_py joins the interpreter's type registry instead of making its own.
%module rdb_peer

%{
#include <vector>
static std::vector<int> s_peer_vector{4, 5};
std::vector<int>* peer_vector() { return &s_peer_vector; }
%}

%include <std_vector.i>
%template(PeerIntVector) std::vector<int>;
std::vector<int>* peer_vector();
