// The core and its bench in VHDL-2008.
#include <string>

#include "hdl_text.h"

namespace korvena::hdl {
namespace {

// Indices run from bits - 1 down to 0, so 16 gives "(15 downto 0)". bits must be at least 1, or
// the text names a null range.
std::string Range(std::int32_t bits) {
  return std::to_string(bits - 1).insert(0, 1, '(') + " downto 0)";
}

// A constant of bits bits that holds value: to_signed where an integer
// literal reaches it, a bit string for -2^31, which no VHDL integer holds.
std::string SignedConstant(std::int32_t value, std::int32_t bits) {
  if (value == INT32_MIN)
    return "signed'(" + std::to_string(bits) + "X\"" + Hex(value, bits) + "\")";
  return "to_signed(" + std::to_string(value) + ", " + std::to_string(bits) + ")";
}

// A bits-bit vector literal of value: VHDL-2008's bit string with a length.
std::string Vector(CoreSum value, std::int32_t bits) {
  return std::to_string(bits) + "X\"" + Hex(value, bits) + "\"";
}

// The comment block goes straight to sink, ahead of the library clauses. Context clauses belong to
// the design unit that follows them, so the caller may still append use clauses before its entity.
bool WriteHead(Lines& line, const std::vector<std::string>& comment, ReportSink& sink) {
  if (!WriteCommentLines(sink, "--", comment)) return false;
  line("");
  line("library ieee;");
  line("use ieee.std_logic_1164.all;");
  return line("use ieee.numeric_std.all;");
}

}  // namespace

// Emits a pipeline of four clocked processes, each handing its register and a valid bit to the
// next: taken, multiplied, summed, ready. Reset clears these bits, and an accepted sample raises
// out_valid on the fourth rising edge, counting the one that takes it. core needs at least one
// product and one chain entry, because the array bounds are written as size - 1 in an unsigned
// type.
bool WriteVhdlCore(const FirCore& core, std::string_view name,
                   const std::vector<std::string>& comment, ReportSink& sink) {
  Lines line(sink);
  const std::string entity(name);
  const std::int32_t b = core.words.taps.bits;
  const std::int32_t x = core.words.inputBits;
  const std::int32_t w = core.words.outputBits;
  // Used only here in C++ to pick the form of the last stage. The VHDL derives the same width as
  // ROUNDED_BITS, so the two must agree or the slices written below go out of range.
  const std::int32_t r = core.RoundedBits();
  const std::size_t m = core.products.size();
  const std::size_t n = core.chain.size();
  if (!WriteHead(line, comment, sink)) return false;
  line("");
  line("entity " + entity + " is");
  line("  port (");
  line("    clk        : in  std_logic;");
  line("    rst        : in  std_logic;");
  line("    in_valid   : in  std_logic;");
  line("    in_sample  : in  std_logic_vector" + Range(x) + ";");
  line("    out_valid  : out std_logic;");
  line("    out_sample : out std_logic_vector" + Range(w) + "");
  line("  );");
  line("end entity " + entity + ";");
  line("");
  line("architecture rtl of " + entity + " is");
  line("  -- Bita akumulatora A, pomak izlaza s = B - 1 + pomak i bita zaokruzenog");
  line("  -- zbira A - s + 1 (vidi zaglavlje).");
  line("  constant ACC_BITS     : positive := " + std::to_string(core.accumulatorBits) + ";");
  line("  constant ROUND_SHIFT  : positive := " + std::to_string(core.RoundingShift()) + ";");
  // The sum has ACC_BITS + 1 bits and loses the low ROUND_SHIFT. With 40 and 15, bits 40 down to
  // 15 remain, which is 26 = 40 - 15 + 1.
  line("  constant ROUNDED_BITS : positive := ACC_BITS - ROUND_SHIFT + 1;");
  line("  -- 2^(s-1), dodaje se prije pomaka: zbir se zaokruzuje pola navise.");
  // ROUND_SHIFT must be at least 1 for this index to exist. With a shift of 2 HALF is 2: a sum of
  // 6 (1.5) becomes 8 >> 2 = 2, and -6 (-1.5) becomes -4 >> 2 = -1, so ties go towards plus
  // infinity.
  line("  constant HALF : signed(ACC_BITS downto 0) := (ROUND_SHIFT - 1 => '1', others => '0');");
  line("");
  line("  -- Po jedan mnozac za svaku razlicitu velicinu |c_k|, i koeficijenti koji ga uzimaju.");
  line("  type coefficient_array is array (0 to " + std::to_string(m - 1) + ") of signed" +
       Range(b) + ";");
  if (!line("  constant COEFFICIENT : coefficient_array := (")) return false;
  for (std::size_t j = 0; j < m; ++j) {
    // VHDL reads a single value in parentheses as a plain expression, not as an array, so a table
    // of one entry needs the named form "0 => ". The separator comes before the trailing comment,
    // which would otherwise swallow it.
    std::string text = "    " + std::string(m == 1 ? "0 => " : "") +
                       SignedConstant(core.products[j], b) + (j + 1 < m ? "," : " ");
    if (!line(text + "  -- " + TapsOf(core, j))) return false;
  }
  line("  );");
  line("  type product_array is array (0 to " + std::to_string(m - 1) +
       ") of signed(ACC_BITS - 1 downto 0);");
  // Chain entries and products share the width ACC_BITS, so a sum of the two can be assigned back
  // to the chain without a resize.
  line("  type chain_array is array (0 to " + std::to_string(n - 1) +
       ") of signed(ACC_BITS - 1 downto 0);");
  line("");
  line("  signal sample     : signed" + Range(x) + ";");
  line("  signal taken      : std_logic;");
  line("  signal product    : product_array;");
  line("  signal multiplied : std_logic;");
  line("  signal chain      : chain_array;");
  line("  signal summed     : std_logic;");
  line("  signal result     : signed" + Range(w) + ";");
  line("  signal ready      : std_logic;");
  line("begin");
  line("  out_valid  <= ready;");
  line("  out_sample <= std_logic_vector(result);");
  line("");
  line("  -- Stepen 1: ponudjeni uzorak, uzet kad je in_valid = 1.");
  line("  take : process (clk)");
  line("  begin");
  line("    if rising_edge(clk) then");
  // The data register loads on every edge, even in reset or without a valid sample. Only taken
  // says whether its content counts, and stage 2 treats product and multiplied the same way.
  line("      sample <= signed(in_sample);");
  line("      if rst = '1' then");
  line("        taken <= '0';");
  line("      else");
  line("        taken <= in_valid;");
  line("      end if;");
  line("    end if;");
  line("  end process take;");
  line("");
  line("  -- Stepen 2: uzorak puta svaki koeficijent, tacno u A bita.");
  line("  multiply : process (clk)");
  line("  begin");
  line("    if rising_edge(clk) then");
  line("      for j in product'range loop");
  // The full product has X + B bits. resize extends the sign when ACC_BITS is wider; when narrower
  // it keeps the value only if the product fits, so the accumulator width must cover that.
  line("        product(j) <= resize(sample * COEFFICIENT(j), ACC_BITS);");
  line("      end loop;");
  line("      if rst = '1' then");
  line("        multiplied <= '0';");
  line("      else");
  line("        multiplied <= taken;");
  line("      end if;");
  line("    end if;");
  line("  end process multiply;");
  line("");
  line("  -- Stepen 3: lanac, koji se pomjera sa svakim uzetim uzorkom; chain(k) dodaje");
  line("  -- c_k * x[n] i predaje zbir u chain(k - 1), pa je chain(0) = acc[n].");
  line("  accumulate : process (clk)");
  line("  begin");
  line("    if rising_edge(clk) then");
  line("      if rst = '1' then");
  // Unlike the sample and product registers, the chain carries history from one sample to the
  // next, so it must be cleared or old samples would leak into the outputs after a reset.
  line("        chain  <= (others => (others => '0'));");
  line("        summed <= '0';");
  line("      else");
  line("        summed <= multiplied;");
  // The chain moves only for accepted samples. A gap in in_valid holds the partial sums, so idle
  // clocks do not count as zero samples.
  if (!line("        if multiplied = '1' then")) return false;
  // Supplies the VHDL spelling of a chain entry, a product and an all-zero value, from which
  // ChainStep builds the right-hand side of each step.
  const ChainNames names{[](std::size_t k) { return "chain(" + std::to_string(k) + ")"; },
                         [](std::size_t j) { return "product(" + std::to_string(j) + ")"; },
                         "(others => '0')"};
  // The order of these assignments does not matter: they are signal assignments in one clocked
  // process, so each right-hand side reads the chain as it stood before the edge.
  for (std::size_t k = 0; k < n; ++k) {
    if (!line("          chain(" + std::to_string(k) + ") <= " + ChainStep(core, k, names) + ";"))
      return false;
  }
  line("        end if;");
  line("      end if;");
  line("    end if;");
  line("  end process accumulate;");
  line("");
  line("  -- Stepen 4: acc[n] + 2^(s-1), jedan bit sire da se ne prelije, pomaknuto");
  line("  -- udesno za s i ograniceno na W bita.");
  line("  round : process (clk)");
  line("    variable sum     : signed(ACC_BITS downto 0);");
  line("    variable rounded : signed(ROUNDED_BITS - 1 downto 0);");
  line("  begin");
  line("    if rising_edge(clk) then");
  // sum and rounded are variables, so they take their values at once and the rounding and limiting
  // finish on the same edge. As signals they would lag a clock behind summed.
  line("      sum     := resize(chain(0), ACC_BITS + 1) + HALF;");
  // Dropping the low bits of a two's complement number divides by 2^s rounding down; with HALF
  // already added, that gives the nearest value.
  line("      rounded := sum(ACC_BITS downto ROUND_SHIFT);");
  line("      if rst = '1' then");
  line("        ready  <= '0';");
  line("        result <= (others => '0');");
  line("      else");
  line("        ready <= summed;");
  // Decided while writing, since both widths are known. A result at least as wide as the rounded
  // sum needs only sign extension, and the limiting logic is left out.
  if (w >= r) {
    line("        -- W >= A - s + 1: svaki zaokruzeni zbir stane.");
    line("        result <= resize(rounded, " + std::to_string(w) + ");");
  } else {
    const std::string top = "ROUNDED_BITS - 1";
    const std::string sign = "rounded(" + top + ")";
    line("        -- Stane u W bita kad su svi biti od W - 1 navise jednaki predznaku.");
    // With 26 rounded bits and W = 16, bits 25 to 15 must all equal bit 25. 32767 passes; 32768
    // sets bit 15 while the sign is 0, so it fails and is limited to 32767.
    line("        if rounded(" + top + " downto " + std::to_string(w - 1) + ") = signed'(" + top +
         " downto " + std::to_string(w - 1) + " => " + sign + ") then");
    line("          result <= rounded(" + std::to_string(w - 1) + " downto 0);");
    line("        elsif " + sign + " = '1' then");
    // The limits are bit strings rather than integers, so W = 32 works too, where the lower limit
    // is -2^31. The shift is done in CoreSum, not int.
    line("          result <= " + Vector(-(CoreSum{1} << (w - 1)), w) + ";  -- -2^(W-1)");
    line("        else");
    line("          result <= " + Vector((CoreSum{1} << (w - 1)) - 1, w) + ";  -- 2^(W-1) - 1");
    line("        end if;");
  }
  line("      end if;");
  line("    end if;");
  line("  end process round;");
  return line("end architecture rtl;");
}

// Writes a self-checking bench: a table of inputs and expected outputs, then a process that plays
// it against the core. name must be the one given to WriteVhdlCore, because the bench instantiates
// that entity from library work.
bool WriteVhdlBench(const FirCore& core, std::string_view name,
                    const std::vector<std::string>& comment, const std::vector<BenchCycle>& cycles,
                    ReportSink& sink) {
  Lines line(sink);
  const std::string entity(name);
  const std::string bench = entity + "_tb";
  const std::int32_t x = core.words.inputBits;
  const std::int32_t w = core.words.outputBits;
  if (!WriteHead(line, comment, sink)) return false;
  line("use std.textio.all;");
  line("");
  line("entity " + bench + " is");
  line("end entity " + bench + ";");
  line("");
  line("architecture bench of " + bench + " is");
  line("  constant CYCLES : positive := " + std::to_string(cycles.size()) + ";");
  line("  -- Jedan takt: sta se zadaje prije rastuce ivice, i sta jezgro mora");
  line("  -- pokazati poslije nje.");
  line("  type cycle_record is record");
  line("    rst        : std_logic;");
  line("    in_valid   : std_logic;");
  line("    in_sample  : std_logic_vector" + Range(x) + ";");
  line("    out_valid  : std_logic;");
  line("    out_sample : std_logic_vector" + Range(w) + ";");
  line("  end record cycle_record;");
  line("  type cycle_array is array (0 to CYCLES - 1) of cycle_record;");
  if (!line("  constant SCRIPT : cycle_array := (")) return false;
  // The model keeps state between calls, so Next must be called once per cycle, in order. A row
  // pairs the inputs before an edge with the outputs after it, not a sample with its own result: a
  // sample offered in row 5 is answered in row 8.
  BenchModel model(core);
  const auto bit = [](bool value) { return value ? std::string("'1'") : std::string("'0'"); };
  for (std::size_t t = 0; t < cycles.size(); ++t) {
    const BenchCycle& cycle = cycles[t];
    const BenchAnswer answer = model.Next(cycle);
    // The fields are positional and must follow the order of cycle_record. The trailing number is
    // the index that the failure messages print as takt.
    const std::string text = "    (" + bit(cycle.reset) + ", " + bit(cycle.valid) + ", " +
                             Vector(cycle.sample, x) + ", " + bit(answer.valid) + ", " +
                             Vector(answer.sample, w) + ")" + (t + 1 < cycles.size() ? "," : " ") +
                             "  -- " + std::to_string(t);
    if (!line(text)) return false;
  }
  line("  );");
  line("");
  line("  signal clk        : std_logic := '0';");
  line("  signal running    : boolean := true;");
  line("  signal rst        : std_logic := '1';");
  line("  signal in_valid   : std_logic := '0';");
  line("  signal in_sample  : std_logic_vector" + Range(x) + " := (others => '0');");
  line("  signal out_valid  : std_logic;");
  line("  signal out_sample : std_logic_vector" + Range(w) + ";");
  line("");
  line("  -- Vrijednost izlaza za poruke.");
  line("  function image(value : std_logic_vector) return string is");
  line("  begin");
  // Up to 31 bits each value fits a VHDL integer. At 32 bits -2^31 might not, so wider outputs are
  // printed in hex.
  if (w <= 31) {
    line("    return integer'image(to_integer(signed(value)));");
  } else {
    line("    return \"x\" & to_hstring(value);");
  }
  line("  end function image;");
  line("begin");
  line("  dut : entity work." + entity);
  line("    port map (clk => clk, rst => rst, in_valid => in_valid, in_sample => in_sample,");
  line("              out_valid => out_valid, out_sample => out_sample);");
  line("");
  // The period is 10 ns. Once running is false the clock stops toggling, no events remain, and the
  // simulation can end by itself.
  line("  clk <= not clk after 5 ns when running else '0';");
  line("");
  line("  check : process");
  line("    variable checked : natural := 0;");
  line("    variable text    : line;");
  line("  begin");
  line("    for cycle in SCRIPT'range loop");
  line("      rst       <= SCRIPT(cycle).rst;");
  line("      in_valid  <= SCRIPT(cycle).in_valid;");
  line("      in_sample <= SCRIPT(cycle).in_sample;");
  line("      wait until rising_edge(clk);");
  // Lets the registered outputs settle before they are compared. The next row's inputs are then
  // applied at this moment too, 1 ns after one edge and 9 ns before the next, so they never change
  // on an edge.
  line("      wait for 1 ns;");
  line("      assert out_valid = SCRIPT(cycle).out_valid");
  line("        report \"FAIL: takt \" & integer'image(cycle) & \": out_valid = \" &");
  line("               std_logic'image(out_valid) & \", ocekivano \" &");
  line("               std_logic'image(SCRIPT(cycle).out_valid)");
  line("        severity failure;");
  // out_valid is compared in every cycle, also when low, but out_sample only where a result is
  // expected, since its value means nothing otherwise.
  line("      if SCRIPT(cycle).out_valid = '1' then");
  line("        assert out_sample = SCRIPT(cycle).out_sample");
  line("          report \"FAIL: izlaz \" & integer'image(checked) & \" (takt \" &");
  line("                 integer'image(cycle) & \"): dobijeno \" & image(out_sample) &");
  line("                 \", ocekivano \" & image(SCRIPT(cycle).out_sample)");
  line("          severity failure;");
  line("        checked := checked + 1;");
  line("      end if;");
  line("    end loop;");
  // The qualifier string' is needed because write is overloaded and a bare literal could match
  // several of its types. The line is reached only after the whole table has been played, as a
  // mismatch raises a failure.
  line("    write(text, string'(\"PASS " + entity + ": \") & integer'image(checked) &");
  line("                \" izlaza provjereno u \" & integer'image(CYCLES) & \" taktova\");");
  line("    writeline(output, text);");
  line("    running <= false;");
  line("    wait;");
  line("  end process check;");
  return line("end architecture bench;");
}

}  // namespace korvena::hdl
