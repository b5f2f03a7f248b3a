#pragma once

#include <cstdint>

#include "common/date_time.h"

namespace pos::data {
class Connection;
}

namespace pos::tools {

// A few hundred goods with Chinese names, some with extra barcodes (one with
// three) and weighed goods whose key begins "99" for scale labels.
// Returns the number of goods written.
int FillDemoGoods(data::Connection& goods);

// count goods with generated keys "G0000001"..., barcodes "69..." and an extra
// barcode for every third one. For benchmarks and large-data tests.
void GenerateGoods(data::Connection& goods, int count, std::uint32_t seed = 1);

// count more extra barcodes "67..." spread over the generated goods.
void GenerateExtraBarcodes(data::Connection& goods, int count, int goodsCount);

// Settled tickets over `days` days from `firstDay`, `ticketsPerDay` a day, each
// with 1..8 lines of the generated goods. Counter continues from `firstCounter`.
void GenerateSales(data::Connection& sales, DateTime firstDay, int days, int ticketsPerDay,
                   int goodsCount, std::int64_t firstCounter = 1, std::uint32_t seed = 1);

// The check digit of a 12-digit EAN-13 body.
char Ean13CheckDigit(const char* twelveDigits);

}  // namespace pos::tools
