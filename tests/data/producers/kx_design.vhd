-- The VHDL counterpart of kx_design.v for GHDL: std_logic signals and
-- vectors that take all nine std_logic states, an integer, a real, a
-- generate loop of sixteen lanes and two levels of entities. At the end the
-- testbench reports the final value of each signal as "name=value".
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity kx_lane is
  generic (id : natural := 0);
  port (clk : in std_logic; din : in std_logic_vector(7 downto 0);
        q : out std_logic_vector(7 downto 0); flag : out std_logic);
end entity;

architecture rtl of kx_lane is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      q <= din xor std_logic_vector(to_unsigned(id, 8));
      flag <= din(0) xor din(7);
    end if;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity kx_core is
  port (clk : in std_logic; rst : in std_logic; din : in std_logic_vector(7 downto 0);
        acc_out : out std_logic_vector(31 downto 0); key_out : out std_logic_vector(127 downto 0));
end entity;

architecture rtl of kx_core is
  signal acc : unsigned(31 downto 0) := (others => '0');
  signal wide : std_logic_vector(63 downto 0) := x"FEDCBA9876543210";
  signal key : std_logic_vector(127 downto 0) := x"0123456789ABCDEF0011223344556677";
begin
  acc_out <= std_logic_vector(acc);
  key_out <= key;
  process (clk)
  begin
    if rising_edge(clk) then
      if rst = '1' then
        acc <= (others => '0');
      else
        acc <= resize(acc * 3, 32) + unsigned(din);
        wide <= wide(62 downto 0) & wide(63);
        key <= key(126 downto 0) & (key(127) xor key(5));
      end if;
    end if;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

-- cycles: clock cycles of stimulus; the benchmarks ask for more to make big
-- dumps.
entity top is
  generic (cycles : natural := 40);
end entity;

architecture tb of top is
  type lane_bus is array (0 to 15) of std_logic_vector(7 downto 0);
  signal clk : std_logic := '0';
  signal rst : std_logic := '1';
  signal never : std_logic;                                    -- stays 'U'
  signal weak : std_logic := 'W';
  signal data : std_logic_vector(7 downto 0) := (others => '0');
  signal nine : std_logic_vector(8 downto 0) := "UX01ZWLH-";  -- all nine states
  signal asc : std_logic_vector(0 to 7) := "01HLZZ10";        -- ascending range
  signal count : integer := 0;
  signal level : real := 0.0;
  signal lane_q : lane_bus;
  signal flags : std_logic_vector(15 downto 0);
  signal done : boolean := false;
  signal core_acc : std_logic_vector(31 downto 0);
  signal core_key : std_logic_vector(127 downto 0);
begin
  u_core : entity work.kx_core
    port map (clk => clk, rst => rst, din => data, acc_out => core_acc, key_out => core_key);

  lanes : for i in 0 to 15 generate
    u : entity work.kx_lane generic map (id => i)
      port map (clk => clk, din => std_logic_vector(unsigned(data) + i), q => lane_q(i), flag => flags(i));
  end generate;

  clk <= not clk after 5 ns when not done else clk;

  stimulus : process
    function bits(v : std_logic_vector) return string is
      variable s : string(1 to v'length);
      variable k : integer := 1;
    begin
      for j in v'range loop
        s(k) := std_logic'image(v(j))(2);
        k := k + 1;
      end loop;
      return s;
    end function;
  begin
    wait for 12 ns;
    rst <= '0';
    for n in 1 to cycles loop
      wait until falling_edge(clk);
      data <= std_logic_vector(resize(unsigned(data) * 5 + 3, 8));
      count <= count + 1;
      level <= level + 0.375;
      if n = 20 then
        nine <= "-HLWZ10XU";
        asc <= "LLHHZXU1";
      end if;
    end loop;
    wait until falling_edge(clk);
    done <= true;
    -- One change after 2^32 fs, so the dump has a time mark past 32 bits.
    wait for 5 us;
    weak <= 'H';
    wait for 1 ns;
    report "top.clk=" & std_logic'image(clk)(2);
    report "top.rst=" & std_logic'image(rst)(2);
    report "top.never=" & std_logic'image(never)(2);
    report "top.weak=" & std_logic'image(weak)(2);
    report "top.data=" & bits(data);
    report "top.nine=" & bits(nine);
    report "top.asc=" & bits(asc);
    report "top.count=" & integer'image(count);
    report "top.level=" & real'image(level);
    report "top.flags=" & bits(flags);
    report "top.core_acc=" & bits(core_acc);
    report "top.u_core.acc_out=" & bits(core_acc);
    report "top.u_core.key_out=" & bits(core_key);
    for i in 0 to 15 loop
      report "top.lanes(" & integer'image(i) & ").u.q=" & bits(lane_q(i));
    end loop;
    wait;
  end process;
end architecture;
