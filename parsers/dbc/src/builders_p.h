/*
 * Declares the functions the grammar calls to build the syntax tree bottom-up: nodes for single
 * tokens first, then the statement nodes that take those nodes as their parts. Nodes that hold a
 * list start empty from their new function and grow through the matching append function, for
 * example newAst_signals with appendToAst_signals, or newAst_sg_mul_val_map with
 * appendToAst_sg_mul_val_map. Every function takes the parser last. The row and col passed in are
 * zero-based: the grammar passes a token's line minus one and its column.
 */
#pragma once

// Builders of the syntax tree, called by the scanner and the grammar. Each
// makes one node, registers it with the parser (which owns it from then on)
// and stores its parts. Hidden inside the library: the other parser
// libraries have builders of the same names.

#include <nuvarix/dbcast.h>

namespace NS_Nuvarix {
namespace N_DbcBuild {

TAstFlag* newAstFlag(int row, int col, QString text, TDBCParser* parser);
TAstCstring* newAstCstring(int row, int col, QString text, TDBCParser* parser);
TAstNumN64* newAstNumN64(int row, int col, QString text, qint64 value, bool aboveSigned, TDBCParser* parser);
// The value is read from the token's bytes.
TAstNumF64* newAstNumF64(int row, int col, QString text, char const* bytes, int size, TDBCParser* parser);
// The character is the sign as written, '+' or '-'; the fill reads '+' as valueType 1, and the
// grammar also takes these nodes as the sign of a number.
TAst_value_type* newAst_value_type(char character, TDBCParser* parser);

// sign is null for a number written without a sign.
TAstNumAll* newAstNumAll(TAst_value_type const* sign, TAstNumVal const* number, TDBCParser* parser);
TAst_dbctotal* newAst_dbctotal(TDBCParser* parser);
// Used only when the tree is kept; when the grammar fills the model as it reads, statements are
// not appended to the root.
void dbctotal_append(TAstAtBison const* statement, TAst_dbctotal* root, TDBCParser* parser);
TAst_version* newAst_version(TAstFlag const* keyword, TAstCstring const* version, TDBCParser* parser);
TAst_node* newAst_node(TAstFlag const* keyword, TDBCParser* parser);
void append_to_node(TAstFlag const* name, TAst_node* node, TDBCParser* parser);
// A statement that is read but has no effect on the model; first gives it its position, usually
// its keyword, and for NS_ the last word listed.
TAst_unusing* newAst_unusing(TAst const* first, TDBCParser* parser);
// signalList is passed in empty and grown after this node exists; when the grammar fills as it
// reads, it stays empty.
TAst_messages* newAst_messages(TAstFlag const* keyword, TAstNumN64 const* id, TAstFlag const* name,
                               TAstNumN64 const* size, TAstFlag const* transmitter, TAst_signals const* signalList,
                               TDBCParser* parser);
TAst_signals* newAst_signals(TDBCParser* parser);
void appendToAst_signals(TAst_signal const* signal, TAst_signals* list, TDBCParser* parser);
TAst_signal* newAst_signal(TAstFlag const* keyword, TAstFlag const* name, TAst_multiplexer const* multiplexer,
                           TAstNumVal const* start, TAstNumVal const* length, TAstNumVal const* byteOrder,
                           TAst_value_type const* valueType, TAstNumAll const* factor, TAstNumAll const* offset,
                           TAstNumAll const* minimum, TAstNumAll const* maximum, TAstCstring const* unit,
                           TDBCParser* parser);
// messageId, messageRow and messageCol identify the BO_ line above, so the fill can tell that
// message apart from an earlier one with the same identifier.
TAst_later_signal* newAst_later_signal(TAst_signal const* signal, quint32 messageId, int messageRow, int messageCol,
                                       TDBCParser* parser);
// The grammar shares one multiplexer with an empty marker among all signals that have no mark.
TAst_multiplexer* newAst_multiplexer(TAstFlag const* marker, TDBCParser* parser);
TAst_msg_comment* newAst_msg_comment(TAstNumVal const* id, TAstCstring const* text, TDBCParser* parser);
TAst_sgnl_comment* newAst_sgnl_comment(TAstNumVal const* id, TAstFlag const* name, TAstCstring const* text,
                                       TDBCParser* parser);
TAst_signal_ex_valuetype* newAst_signal_ex_valuetype(TAstFlag const* keyword, TAstNumVal const* id,
                                                     TAstFlag const* name, TAstNumVal const* type, TDBCParser* parser);
TAst_value_desc* newAst_value_desc_for_signal(TAstFlag const* keyword, TAstNumVal const* id, TAstFlag const* name,
                                              TAst_value_desc_table const* table, TDBCParser* parser);
TAst_value_desc_table* newAst_value_desc_table(TDBCParser* parser);
void appendToAst_value_desc_table(TAstNumAll const* value, TAstCstring const* text, TAst_value_desc_table* table,
                                  TDBCParser* parser);
// target holds the signal's identifier, its name and the value; the fill applies it only for the
// attributes SPN and SystemSignalLongSymbol.
TAst_attr_values* newAst_attr_values(TAstFlag const* keyword, TAstCstring const* name, TAst_signal_attr const* target,
                                     TDBCParser* parser);
TAst_signal_attr* newAst_signal_attr(TAstFlag const* keyword, TAstNumVal const* id, TAstFlag const* name,
                                     TAst_attr_value const* value, TDBCParser* parser);
// The statement for a message's long name: a BA_ whose messageTarget is set.
TAst_attr_values* newAst_message_name_attr(TAstFlag const* keyword, TAstCstring const* name,
                                           TAstFlag const* targetKeyword, TAstNumVal const* id,
                                           TAstCstring const* value, TDBCParser* parser);
// The value becomes a signal's SPN when the statement is filled.
TAst_attr_value_number* newAst_attr_value_number(TAstNumAll const* number, TDBCParser* parser);
TAst_attr_value_string* newAst_attr_value_string(TAstCstring const* string, TDBCParser* parser);
// muxedName is the signal that is given the ranges; switchName is the signal that selects it.
TAst_sg_mul_val* newAst_sg_mul_val(TAstFlag const* keyword, TAstNumVal const* id, TAstFlag const* muxedName,
                                   TAstFlag const* switchName, TAst_sg_mul_val_map const* ranges, TDBCParser* parser);
TAst_sg_mul_val_map* newAst_sg_mul_val_map(TDBCParser* parser);
// Each call adds one range, low to high as written, in text order.
void appendToAst_sg_mul_val_map(TAstNumN64 const* low, TAstNumN64 const* high, TAst_sg_mul_val_map* map,
                                TDBCParser* parser);

} // namespace N_DbcBuild
} // namespace NS_Nuvarix
