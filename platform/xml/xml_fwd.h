// Forward declarations of the XML services stand-in (platform/xml).
#pragma once

enum XML_ELEMENT_TYPE_ENUM : int;
class XML_WRITER;
