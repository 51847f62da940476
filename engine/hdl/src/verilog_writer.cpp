// The core and its bench in Verilog-2005.
#include <string>

#include "hdl_text.h"

namespace korvena::hdl {
namespace {

// A width becomes a descending range: 16 gives "[15:0]".
std::string Range(std::int32_t bits) { return std::to_string(bits - 1).insert(0, 1, '[') + ":0]"; }

// A bits-bit literal of value's two's complement.
std::string Literal(CoreSum value, std::int32_t bits) {
  // The width is written in front and Hex clears the bits above it, so -1 in 17 bits is
  // "17'h1FFFF".
  return std::to_string(bits) + "'h" + Hex(value, bits);
}

// A signed bits-bit literal of value, in decimal.
std::string SignedLiteral(std::int32_t value, std::int32_t bits) {
  const std::string size = std::to_string(bits) + "'sd";
  // The minus stands before the size, as a based literal has no place for it after the base: -5 in
  // 18 bits is "-18'sd5". Widening to CoreSum before negating keeps the lowest int32 value from
  // overflowing.
  if (value < 0) return "-" + size + Decimal(-CoreSum{value});
  return size + std::to_string(value);
}

// value as a sign-extended `to`-bit expression of the `from`-bit signal.
std::string Extended(const std::string& signal, std::int32_t from, std::int32_t to) {
  // Equal widths need no copies of the sign, so no replication with a count of 0 is written. to
  // must not be below from.
  if (to == from) return signal;
  // From 16 to 40 bits, sample becomes "{{24{sample[15]}}, sample}". A concatenation is unsigned
  // in Verilog, so the sign bits are copied explicitly; the signed target of the same width takes
  // the pattern unchanged.
  return "{{" + std::to_string(to - from) + "{" + signal + "[" + std::to_string(from - 1) +
         "]}}, " + signal + "}";
}

}  // namespace

bool WriteVerilogCore(const FirCore& core, std::string_view name,
                      const std::vector<std::string>& comment, ReportSink& sink) {
  // Remembers the first failure and then writes nothing more, so most results below can be
  // ignored. The checks before and inside the loops only save pointless work.
  Lines line(sink);
  const std::string module(name);
  const std::int32_t a = core.accumulatorBits;
  const std::int32_t x = core.words.inputBits;
  const std::int32_t w = core.words.outputBits;
  const std::int32_t s = core.RoundingShift();
  const std::int32_t r = core.RoundedBits();
  const std::size_t m = core.products.size();
  const std::size_t n = core.chain.size();
  const auto numbered = [](std::string_view base, std::size_t i) {
    return std::string(base) + "_" + std::to_string(i);
  };
  // Goes to the sink directly and not through line, so its failure has to be checked here.
  if (!WriteCommentLines(sink, "//", comment)) return false;
  line("");
  line("`timescale 1ns / 1ps");
  line("");
  line("module " + module + " (");
  line("  input  wire                  clk,");
  line("  input  wire                  rst,");
  line("  input  wire                  in_valid,");
  // Pads the range to 9 characters to align the port names: "[15:0]" gets 3 spaces. The
  // subtraction is unsigned, so a range must not be longer than 9.
  line("  input  wire signed " + Range(x) + std::string(9 - Range(x).size(), ' ') + " in_sample,");
  line("  output reg                   out_valid,");
  line("  output reg  signed " + Range(w) + std::string(9 - Range(w).size(), ' ') + " out_sample");
  line(");");
  line("  // Bita akumulatora A, pomak izlaza s = B - 1 + pomak i bita zaokruzenog");
  line("  // zbira A - s + 1 (vidi zaglavlje).");
  line("  localparam integer ACC_BITS = " + std::to_string(a) + ";");
  line("  localparam integer ROUND_SHIFT = " + std::to_string(s) + ";");
  line("  localparam integer ROUNDED_BITS = ACC_BITS - ROUND_SHIFT + 1;");
  line("  // 2^(s-1), dodaje se prije pomaka: zbir se zaokruzuje pola navise.");
  // One bit wider than the accumulator, to match the sum it is added to. The shift needs s to be
  // at least 1.
  line("  localparam [ACC_BITS:0] HALF = " + Literal(CoreSum{1} << (s - 1), a + 1) + ";");
  line("");
  line("  // Po jedan mnozac za svaku razlicitu velicinu |c_k|, u sirini akumulatora, u");
  if (!line("  // kojoj je svaki proizvod tacan; i koeficijenti koji ga uzimaju.")) return false;
  for (std::size_t j = 0; j < m; ++j) {
    // The coefficient is the product's magnitude; the trailing comment names the taps that use it
    // and shows which of them subtract it.
    if (!line("  localparam signed [ACC_BITS-1:0] " + numbered("COEFFICIENT", j) + " = " +
              SignedLiteral(core.products[j], a) + ";  // " + TapsOf(core, j))) {
      return false;
    }
  }
  line("");
  line("  reg signed " + Range(x) + " sample;");
  line("  reg taken;");
  // The sample is widened before multiplying so that both operands and the product have the
  // accumulator's width.
  line("  wire signed [ACC_BITS-1:0] wide_sample = " + Extended("sample", x, a) + ";");
  for (std::size_t j = 0; j < m; ++j) {
    if (!line("  reg signed [ACC_BITS-1:0] " + numbered("product", j) + ";")) return false;
  }
  line("  reg multiplied;");
  for (std::size_t k = 0; k < n; ++k) {
    if (!line("  reg signed [ACC_BITS-1:0] " + numbered("chain", k) + ";")) return false;
  }
  line("  reg summed;");
  line("  // acc[n] + 2^(s-1), jedan bit sire da se ne prelije, i njegovi biti od s");
  line("  // navise: zbir zaokruzen pola navise.");
  // HALF is declared unsigned, which makes the whole addition unsigned. The top bit of chain_0 is
  // therefore repeated by hand; automatic widening would put a 0 there and spoil negative sums.
  line("  wire signed [ACC_BITS:0] half_up = {chain_0[ACC_BITS-1], chain_0} + HALF;");
  // Dropping the low s bits is a floor division. With s = 2, a sum of 6 gives (6 + 2) / 4 = 2, and
  // -6 gives -4 / 4 = -1, so halves go upward for both signs.
  line("  wire signed [ROUNDED_BITS-1:0] rounded = half_up[ACC_BITS:ROUND_SHIFT];");
  line("  // Biti ispod s, koje zaokruzivanje odbacuje; lint Verilatora po imenu");
  line("  // s \"unused\" zna da se namjerno ne koriste.");
  line("  wire unused_fraction = &{1'b0, half_up[ROUND_SHIFT-1:0]};");
  line("");
  line("  // Stepen 1: ponudjeni uzorak, uzet kad je in_valid = 1.");
  line("  always @(posedge clk) begin");
  // Loaded on every clock and not reset: whatever it holds has no effect on the chain unless taken
  // is 1.
  line("    sample <= in_sample;");
  line("    if (rst) taken <= 1'b0;");
  line("    else taken <= in_valid;");
  line("  end");
  line("");
  line("  // Stepen 2: uzorak puta svaki koeficijent.");
  if (!line("  always @(posedge clk) begin")) return false;
  for (std::size_t j = 0; j < m; ++j) {
    // The products need no reset either, since multiplied travels beside them and decides whether
    // the chain uses them.
    if (!line("    " + numbered("product", j) + " <= wide_sample * " + numbered("COEFFICIENT", j) +
              ";")) {
      return false;
    }
  }
  line("    if (rst) multiplied <= 1'b0;");
  line("    else multiplied <= taken;");
  line("  end");
  line("");
  line("  // Stepen 3: lanac, koji se pomjera sa svakim uzetim uzorkom; chain_k dodaje");
  line("  // c_k * x[n] i predaje zbir u chain_(k-1), pa je chain_0 = acc[n].");
  line("  always @(posedge clk) begin");
  line("    if (rst) begin");
  if (!line("      summed <= 1'b0;")) return false;
  // Unlike the sample and product registers, the chain carries sums of earlier samples, so a reset
  // that left it alone would leak them into later outputs.
  for (std::size_t k = 0; k < n; ++k) {
    if (!line("      " + numbered("chain", k) + " <= {ACC_BITS{1'b0}};")) return false;
  }
  line("    end else begin");
  line("      summed <= multiplied;");
  // The chain moves only for a real sample. A gap in in_valid thus leaves the history in place and
  // doesn't count as a zero sample, while summed still drops to 0 for that clock.
  if (!line("      if (multiplied) begin")) return false;
  // ChainNames holds plain function pointers, so these lambdas can't capture anything. Their names
  // must match the registers declared above through numbered.
  const ChainNames names{[](std::size_t k) { return "chain_" + std::to_string(k); },
                         [](std::size_t j) { return "product_" + std::to_string(j); },
                         "{ACC_BITS{1'b0}}"};
  for (std::size_t k = 0; k < n; ++k) {
    // The assignments are nonblocking, so each register reads its neighbour's value from before
    // the edge and the order of k doesn't matter. With three taps, chain_2 takes its own term, and
    // that sum reaches chain_0 two samples later.
    if (!line("        " + numbered("chain", k) + " <= " + ChainStep(core, k, names) + ";"))
      return false;
  }
  line("      end");
  line("    end");
  line("  end");
  line("");
  line("  // Stepen 4: zaokruzeni zbir ogranicen na W bita.");
  line("  always @(posedge clk) begin");
  line("    if (rst) begin");
  line("      out_valid <= 1'b0;");
  line("      out_sample <= " + Literal(0, w) + ";");
  line("    end else begin");
  line("      out_valid <= summed;");
  const std::string top = std::to_string(r - 1);
  // The same comparison picks the wording in the core's comment, so text and hardware agree on
  // whether the output is limited.
  if (w >= r) {
    line("      // W >= A - s + 1: svaki zaokruzeni zbir stane.");
    line("      out_sample <= " + Extended("rounded", r, w) + ";");
  } else {
    const std::string sign = "rounded[" + top + "]";
    line("      // Stane u W bita kad su svi biti od W - 1 navise jednaki predznaku.");
    // With r = 18 and W = 16 this compares rounded[17:15] with three copies of rounded[17]. Equal
    // bits mean that the dropped ones only repeat the sign, so the low 16 bits keep the value.
    line("      if (rounded[" + top + ":" + std::to_string(w - 1) + "] == {" +
         std::to_string(r - w + 1) + "{" + sign + "}}) out_sample <= rounded[" +
         std::to_string(w - 1) + ":0];");
    // The sign of the sum that didn't fit picks the limit: for W = 16, 16'h8000 when negative and
    // 16'h7FFF otherwise.
    line("      else if (" + sign + ") out_sample <= " + Literal(-(CoreSum{1} << (w - 1)), w) +
         ";  // -2^(W-1)");
    line("      else out_sample <= " + Literal((CoreSum{1} << (w - 1)) - 1, w) +
         ";  // 2^(W-1) - 1");
  }
  line("    end");
  line("  end");
  // Also false if any earlier line failed, because the failure is remembered.
  return line("endmodule");
}

bool WriteVerilogBench(const FirCore& core, std::string_view name,
                       const std::vector<std::string>& comment,
                       const std::vector<BenchCycle>& cycles, ReportSink& sink) {
  Lines line(sink);
  const std::string module(name);
  const std::string bench = module + "_tb";
  const std::int32_t x = core.words.inputBits;
  const std::int32_t w = core.words.outputBits;
  // The fields of a script word are counted from the bottom: with X = W = 16, out_sample is 15:0,
  // out_valid is bit 16, the three inputs are 34:17, and the word has 35 bits. These positions
  // must follow the order in which the script words are concatenated below.
  const std::string valid = std::to_string(w);  // out_valid's bit
  const std::string inputs = std::to_string(x + w + 2) + ":" + std::to_string(w + 1);
  const std::string output = std::to_string(w - 1) + ":0";
  if (!WriteCommentLines(sink, "//", comment)) return false;
  line("");
  line("`timescale 1ns / 1ps");
  line("");
  line("module " + bench + ";");
  line("  localparam integer CYCLES = " + std::to_string(cycles.size()) + ";");
  line("  reg clk = 1'b0;");
  line("  reg rst = 1'b1;");
  line("  reg in_valid = 1'b0;");
  line("  reg signed " + Range(x) + " in_sample = " + Literal(0, x) + ";");
  line("  wire out_valid;");
  line("  wire signed " + Range(w) + " out_sample;");
  line("  // Jedan takt u rijeci {rst, in_valid, in_sample, out_valid, out_sample}: sta");
  line("  // se zadaje prije rastuce ivice, i sta jezgro mora pokazati poslije nje.");
  line("  reg " + Range(x + w + 3) + " script [0:CYCLES-1];");
  line("  integer cycle;");
  line("  integer checked;");
  line("");
  line("  " + module + " dut (");
  line("    .clk(clk), .rst(rst), .in_valid(in_valid), .in_sample(in_sample),");
  line("    .out_valid(out_valid), .out_sample(out_sample)");
  line("  );");
  line("");
  // Starting from 0, clk first rises at 5 ns, after the first script word has been applied at time
  // 0.
  line("  always #5 clk = !clk;");
  line("");
  if (!line("  initial begin")) return false;
  // One model runs through the whole script and carries its state along, so Next is called exactly
  // once for each cycle, in order.
  BenchModel model(core);
  const auto bit = [](bool value) { return value ? std::string("1'b1") : std::string("1'b0"); };
  for (std::size_t t = 0; t < cycles.size(); ++t) {
    const BenchCycle& cycle = cycles[t];
    const BenchAnswer answer = model.Next(cycle);
    // Each part is a sized literal, as a Verilog concatenation requires, and together they fill
    // the script word exactly.
    if (!line("    script[" + std::to_string(t) + "] = {" + bit(cycle.reset) + ", " +
              bit(cycle.valid) + ", " + Literal(cycle.sample, x) + ", " + bit(answer.valid) + ", " +
              Literal(answer.sample, w) + "};")) {
      return false;
    }
  }
  line("    checked = 0;");
  line("    for (cycle = 0; cycle < CYCLES; cycle = cycle + 1) begin");
  line("      {rst, in_valid, in_sample} = script[cycle][" + inputs + "];");
  line("      @(posedge clk);");
  // The wait lets the core's nonblocking updates settle before its outputs are read. It also puts
  // the next inputs 1 ns after the edge, well clear of the following one.
  line("      #1;");
  // The !== operator compares x and z literally, so an undefined output counts as a difference;
  // with != the condition would be unknown and the branch skipped.
  line("      if (out_valid !== script[cycle][" + valid + "])");
  line("        $fatal(1, \"FAIL: takt %0d: out_valid = %b, ocekivano %b\", cycle, out_valid,");
  line("               script[cycle][" + valid + "]);");
  line("      if (script[cycle][" + valid + "]) begin");
  line("        if (out_sample !== script[cycle][" + output + "])");
  line("          $fatal(1, \"FAIL: izlaz %0d (takt %0d): dobijeno %0d, ocekivano %0d\", checked,");
  // A part-select is unsigned, so without $signed an expected -1 in 16 bits would print as 65535.
  line("                 cycle, out_sample, $signed(script[cycle][" + output + "]));");
  line("        checked = checked + 1;");
  line("      end");
  line("    end");
  line("    $display(\"PASS " + module +
       ": %0d izlaza provjereno u %0d taktova\", checked, CYCLES);");
  // The clock toggles forever, so the simulation has to be ended explicitly.
  line("    $finish;");
  line("  end");
  return line("endmodule");
}

}  // namespace korvena::hdl
