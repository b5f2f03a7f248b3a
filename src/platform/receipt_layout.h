#pragma once

#include <string>
#include <string_view>

namespace pos {

// Receipt texts as the printer receives them: GBK bytes, each line ending in a
// single line feed. Arguments are UTF-8.

std::string PrintHeader32(std::string_view companyName, std::string_view address,
                          std::string_view telephone);
std::string PrintHeader40(std::string_view companyName, std::string_view address,
                          std::string_view telephone);

// The header of the layout that printerWidth selects: "32" narrow, anything else wide.
std::string PrintHeader(std::string_view printerWidth, std::string_view companyName,
                        std::string_view address, std::string_view telephone);

// One goods line: name, unit price and quantity fitted to fixed byte columns,
// then the amount as given. A cut name ends in "..", and a double-byte
// character split by the cut is marked with a dot (see the .cpp for the exact
// test).
std::string PrintItemLine(std::string_view name, std::string_view unitPrice,
                          std::string_view quantity, std::string_view amount,
                          std::string_view printerWidth);

// The closing lines of a receipt. The tendered text is read as money and
// printed "0.00" in exactly 12 bytes; throws ConversionError when it is not an
// amount. The other texts are printed as given.
std::string PrintFooter(std::string_view total, std::string_view tendered, std::string_view change,
                        std::string_view ticketNumber, std::string_view date,
                        std::string_view printerWidth);

// The line printed when a line is deleted from the ticket; nothing is cut or
// padded.
std::string DeletionNote(std::string_view goodsName, std::string_view quantityText);

}  // namespace pos
