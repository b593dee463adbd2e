// Forward declarations of the RC circuit engine.
#pragma once

class iriceELEMENT;
class IRICE_CIRCUIT;
class IRICE_CEFF;
class IRICE_CEFF_CALLBACK;
class IRICE_CONVOLUTION;
class IRICE_MISC;
