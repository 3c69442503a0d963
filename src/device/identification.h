#pragma once
// Identification of the receiver on the serial line: its product data and the
// protocols it supports.

namespace vesk {

// Opens the port numbered PreferencePort, reads the receiver's product data
// and capabilities into ProductID, SoftwareVersion, GPSDescription and
// ProtocolTable, and closes the port. True, after telling the user, when the
// receiver could not be identified. On success the wait cursor stays set for
// the transfer that follows.
bool Initialize_GPS();

// Takes the Product Data packet in Packet (as Receive_Packet leaves it) apart
// into ProductID, SoftwareVersion and GPSDescription. True, changing nothing,
// when it is too short to hold the product id and software version.
bool Take_Product_Data();

// Reads the Protocol Array packet in Packet into a new ProtocolTable. True,
// after telling the user, when its length or one of its entries is invalid.
bool Read_Protocol_Array();

// GPS > Information: identifies the receiver and shows its description in the
// status line. Returns true (the command is handled), for binding to the menu.
bool GPSSystemInformation_Action();

}  // namespace vesk
