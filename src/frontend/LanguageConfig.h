#pragma once
// LanguageConfig: the fixed Chinese-English table of the channel localisation.
// A row holds "1.0", the Chinese text and the English text; LanguageManager
// looks a text up in the authoring language's column and answers with the
// current language's. Several English texts may share one Chinese text.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

struct LanguageConfig {
  using Row = std::array<std::string_view, 3>;
  static constexpr std::size_t kRows = 155;

  /// The table: column 0 "1.0", column 1 Chinese, column 2 English.
  static const std::array<Row, kRows> languageArray;
  /// Our screens' texts beyond the 155 rows, in the same format; searched after languageArray.
  static const std::vector<Row> extensionArray;
  /// A column for a third language; no lookup reaches it.
  static const std::vector<std::string> arlarr;

  /// The first row whose entry in `column` (1 Chinese, 2 English) is `text`: languageArray
  /// first, then extensionArray; nullptr when none has it.
  static const Row* find(std::string_view text, int column);
  /// Every row of both tables, in lookup order.
  static std::vector<Row> rows();
};

}  // namespace cb
